#pragma once
// The magic manager: casting checks and the active spells. For now it keeps the list of active
// spells (each a spell number, its caster and its spell process); castSpell notes each request and
// refuses it until the spells are built.

#include <cstdint>
#include <vector>

class Item;
class Process;

// One request to cast: the caster's item, the spell, the target item or null, the parameter word,
// the caster's animation (-1 none) and the frame-callback entry that reports the end (0 none).
struct CastRequest {
    Item* caster = nullptr;
    int spell = 0;
    Item* target = nullptr;
    std::uint32_t castFlags = 0;
    int castAnimation = -1;
    int endCallbackIndex = 0;
};

// One running spell: the spell number (1 to 47), the NPC that cast it (0 the avatar) and its
// process, remembered with its table slot so that a reused slot is not mistaken for it.
struct ActiveSpellEntry {
    int spell = 0;
    int caster = -1;
    Process* process = nullptr;
    int pid = -1;

    // The live spell process, or null once it is gone or terminated.
    Process* getSpell() const;
};

class MagicManager {
public:
    static constexpr int WizardEye = 14;

    MagicManager();
    ~MagicManager();
    MagicManager(const MagicManager&) = delete;
    MagicManager& operator=(const MagicManager&) = delete;

    void beforeMapChange();
    void afterMapChange();

    // The spell process, or null when the cast is refused (every cast, for now); each request is
    // noted in castRequests.
    Process* castSpell(Item* caster, int spell, Item* target, std::uint32_t castFlags, int castAnimation,
                       int endCallbackIndex);
    const std::vector<CastRequest>& castRequests() const { return casts_; }

    void addActiveSpell(int spell, int caster, Process* process);
    // The entry of that spell cast by that caster whose process still runs, or null.
    ActiveSpellEntry* findActiveSpellByCaster(int spell, int caster);
    // Terminates every active spell of the caster, then drops the entries whose process is gone.
    void flushSpellsCastBy(int caster);
    const std::vector<ActiveSpellEntry>& activeSpells() const { return active_; }

private:
    std::vector<ActiveSpellEntry> active_;
    std::vector<CastRequest> casts_;
};

// Published by the constructor; the game object deletes and re-creates it.
extern MagicManager* magicManager;
