#pragma once
// Spell 17: the target NPC fights on its caster's side while the caster pays, or for 15000 ms of
// game time when cast instantly (class name "ItemCharm"). result is the phase (0 starting, 1
// running); while running, stage 2 waits for the cast animation, 3 holds the cast pose and 5 runs
// the charm. A charm queued ahead of a running one of the same caster and target takes its stage
// and effect item and hands them back at its end; deleting any charm process restores the target's
// allegiance while the target exists.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellCharm : public Spell {
public:
    static constexpr int SpellNumber = 17;
    static constexpr int ProcType = 123;
    static constexpr std::uint32_t InstantCharmMs = 15000;
    // The NPC the avatar can never charm.
    static constexpr int UncharmableType = 160;

    SpellCharm(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellCharm();
    ~SpellCharm() override;

    // Both items live, the target an NPC, and not the avatar charming NPC 160.
    static bool canCastOn(Item* caster, Item* target);
    static void registerClass();

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

private:
    void join();
    void runCharm(Item* charmed);
};
