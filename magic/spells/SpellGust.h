#pragma once
// Spell 2: a blast of wind from the caster's hand toward the point the camera looks at; a
// BlowItems pushes the loose items ahead of it while it flies.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellGust : public Spell {
public:
    static constexpr int SpellNumber = 2;
    static constexpr int ProcType = 108;
    static constexpr std::uint32_t recordVersion = 1;
    // How far ahead of the camera the gust aims.
    static constexpr float AimDistance = 1024.0f;

    SpellGust(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellGust();
    // Sets the procType and class name again.
    void resetKind();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    // Never carried over a map change.
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    // The pid of the BlowItems the contact started, 0 before.
    int getBlowerPid() const { return blowerPid; }

private:
    int blowerPid = 0;
};
