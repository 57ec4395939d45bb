#pragma once
// A dead companion's spirit called back for one conversation: the NPC is brought (translucent,
// not solid) to the call item, a calling effect plays, its conversation runs, a parting effect
// plays and the NPC goes back to its map, place, solidity and translucency. The game view refuses
// item use by clicking from construction to the end. Never saved.
//
// The NPC is given back when the process ends in play (it completes, fails or is killed), not when
// it is deleted: a load that clears the processes keeps the world it loaded. Saving is refused while
// the NPC is borrowed, so no save holds it at the call item; the view's use block and the save lock
// belong to the running game and go with the process however it goes.

#include "core/Vector3.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>

class Item;
class Process;
struct UsecodeArgs;

struct SpiritReturnHooks {
    // Moves the NPC to the map at the position; answers its live item there (or null).
    Item* (*moveNpc)(int npc, int map, const WorldPoint& position) = nullptr;
    // The game view's block on using items by clicking (when a top gump exists).
    void (*setUseBlock)(bool on) = nullptr;
    // Takes (on) or releases (off) one lock on saving the game.
    void (*lockSaving)(bool on) = nullptr;
    // The called NPC's conversation with the spirit's item and the listener (entry branch 100 for
    // the ghost at the altar); null when that NPC has none.
    Process* (*startConversation)(int npc, Item* spirit, Item* listener) = nullptr;

    static SpiritReturnHooks& get();
};

class SpiritReturn : public ItemProcess {
public:
    static constexpr int CallEffect = 141;
    static constexpr int AltarType = 313;
    static constexpr int OfferingType = 5518;
    static constexpr int AltarSpirit = 244;
    static constexpr int CalledSpirit = 126;
    static constexpr int CalledFlag = 359;
    static constexpr std::uint32_t OfferedFlag = 0x4000;

    SpiritReturn(Item* callItem, Item* listener, int npc);
    ~SpiritReturn() override;

    void run() override;
    void terminate() override;

    int state() const { return state_; }

private:
    void giveBack();
    // Releases the use block and the save lock taken at construction.
    void releaseGame();
    bool keepEffect(int variant);

    ItemHandle callItem_;
    ItemHandle listener_;
    ItemHandle effectItem_;
    ItemHandle spiritItem_;
    int savedMap_ = -1;
    std::int32_t savedTranslucency_ = 0;
    Vector3 savedPosition_;
    std::uint16_t npc_ = 0;
    int state_ = 0;
    bool borrowed_ = false;
    bool holdsGame_ = false;
};

// Usecode event 12 of type 5518: an offering dropped onto the altar (type 313) calls NPC 244's
// spirit, once per offering.
void placeSpiritOffering(UsecodeArgs* args);
