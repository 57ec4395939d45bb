#pragma once
// Spell 22: at the cast animation's contact (or at once without one) a platform (type 5129) is
// placed at the caster's feet and lifts the caster as a moving support while the levitation effect
// runs; when the effect is over the caster's motion stops and the spell ends. Refused (and told
// so) for the avatar while flag 752 is set. result is the phase (0 before the lift, 1 after).
//
// Saved layer, after the Spell record: u32 version 1, the platform's saved handle, 4 reserved u32.

#include "magic/Spell.h"
#include "world/ItemHandle.h"

class SpellLevitate : public Spell {
public:
    static constexpr int SpellNumber = 22;
    static constexpr int ProcType = 128;
    static constexpr int PlatformType = 5129;
    static constexpr int BlockedFlag = 752;
    static constexpr int LiftTicks = 150;

    SpellLevitate(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellLevitate();

    static bool canCastOn(Item* caster, Item* target);
    static void registerClass();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    const ItemHandle& getPlatform() const { return platform; }

private:
    ItemHandle platform;
};
