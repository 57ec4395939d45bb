#pragma once
// The virtue altars (type 5411): a virtue stone dropped onto a free altar while story flag 280 is
// set is centred on it, the altar is marked taken (flag 0x4000) and the ritual counts the taken
// altars within 3000 units of it for one frame; the eighth sets story flag 302. Never saved.

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>

struct UsecodeArgs;

class LifeBarrierRitual : public ItemProcess {
public:
    static constexpr int AltarType = 5411;
    static constexpr std::uint32_t TakenFlag = 0x4000;
    static constexpr int OpenFlag = 280;
    static constexpr int BarrierFlag = 302;
    static constexpr float CountReach = 3000.0f;
    static constexpr int Altars = 8;

    explicit LifeBarrierRitual(Item* altar);
    ~LifeBarrierRitual() override;

    void run() override;

private:
    ItemHandle altar_;
};

// The virtue number (1 to 8) of a stone type; 0 for any other type.
int virtueOfStone(int type);
// The stone dropped into the world: centred on the free altar under it.
void placeStoneOnAltar(const ItemHandle& stone);
// Usecode event 12 of the eight stone types.
void placeVirtueStone(UsecodeArgs* args);
