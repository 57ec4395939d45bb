#pragma once
// Spell 29: time stops for everything but the processes that opt out. Once the cast animation
// reaches its contact (or when there is none) the global run mask becomes 64, which halts every
// spell and watcher (run mask 63) and makes the world clock's step 0; animated materials stop and
// saving is locked. The spell itself runs under every mask and counts real time: it lasts while
// the caster pays upkeep, or 10000 ms with castFlags bit 0. A time stop cast during another
// continues it; the last one to end restores the mask from before the first.
//
// The save lock is held from construction to the end, so a game is never saved with a time stop
// in it. Its saved record is empty (the procType alone); a loaded one ends on its first run
// without touching the run mask. One deleted without its end while time is stopped (the game torn
// down for a load) lets the view's materials move again; the process table's start restores the mask.

#include "magic/Spell.h"

class SpellTimeStop : public Spell {
public:
    static constexpr int SpellNumber = 29;
    static constexpr int ProcType = 135;
    static constexpr std::uint32_t TimeStoppedMask = 64;
    static constexpr std::uint32_t ItemCastDurationMs = 10000;

    SpellTimeStop(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellTimeStop();
    ~SpellTimeStop() override;

    void run() override;
    void terminate() override;
    int save(std::FILE*) override { return 1; }
    int load(std::FILE*) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    std::uint32_t getSavedRunMask() const { return savedRunMask; }
    void setSavedRunMask(std::uint32_t mask) { savedRunMask = mask; }

    static void registerClass();

private:
    void stopTime();
    void releaseSaveLock();
    static void setMaterialsRunning(bool running);

    std::uint32_t savedRunMask = 0xFFFFFFFFu;
    std::uint32_t itemCastDurationMs = ItemCastDurationMs;
    bool loaded = false;
    bool holdsSaveLock = false;
};
