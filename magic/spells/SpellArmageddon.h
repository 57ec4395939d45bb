#pragma once
// Spell 45: the effect around the caster and, when it is over, the end of the game: the sound is
// paused, the avatar stopped and the closing movie played (7 when story flag 302 is set, else 6),
// whose end asks the game to quit. Saving is locked while the spell runs.
//
// Its saved record is empty (the procType alone); a loaded one ends on its first run without the
// movie.

#include "magic/Spell.h"

class SpellArmageddon : public Spell {
public:
    static constexpr int SpellNumber = 45;
    static constexpr int ProcType = 151;
    static constexpr int EndingFlag = 302;
    static constexpr int EndingMovie = 6;
    static constexpr int OtherEndingMovie = 7;

    // What the spell asks of the game; the game sets the save lock, tests put
    // recorders in place. A null hook does nothing; the movie is played by the movie player by default.
    struct Hooks {
        // Raises (true) or lowers (false) the save lock.
        void (*lockSaving)(bool lock) = nullptr;
        // Plays the movie and calls back when it ends.
        int (*playMovie)(int index, void (*callback)(int played)) = nullptr;
    };
    static void setHooks(const Hooks& hooks);
    static const Hooks& boundHooks();
    // No save lock, the movie player's movies.
    static Hooks defaultHooks();

    SpellArmageddon(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading: it holds no save lock and ends on its first run.
    SpellArmageddon();
    ~SpellArmageddon() override;

    void run() override;
    void terminate() override;
    int save(std::FILE*) override { return 1; }
    int load(std::FILE*) override;
    void onCastContact(int, int) override {}
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    static void registerClass();

private:
    void releaseSaveLock();

    bool loaded = false;
    bool holdsSaveLock = false;
};
