#pragma once
// Spell 15: a fireball thrown at the target at the cast animation's contact (or its end, or at
// once when cast instantly or by a caster that does not animate). Where the ball's particle ends it
// explodes: damage within 70, a harmless shock within 200 (the caster spared by both) and every
// item in the square of 150 around flung up and away. result is the phase (0 being cast, 1 the
// ball flying), stage 2 or 3 within it.
//
// Saved layer, after the Spell record: u32 version 1, the ball's position (3 f32) and 4 reserved
// u32. spellParam (the casting bone from castFlags' high bits) is not saved.

#include "core/Vector3.h"
#include "magic/Spell.h"

class SpellFireball : public Spell {
public:
    static constexpr int SpellNumber = 15;
    static constexpr int ProcType = 121;
    static constexpr int BlastRadius = 70;
    static constexpr int ShockRadius = 200;
    static constexpr float FlingHalfSide = 150.0f;

    SpellFireball(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellFireball();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int, int) override { release(); }
    void onCastAnimationEnd(int) override { release(); }
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    const Vector3& getFireballPosition() const { return fireballPosition; }

private:
    void release();
    bool throwBall(int bone);
    void explode();

    Vector3 fireballPosition;
};
