#pragma once
// What a humanoid combatant sets on the movement controller of its body; the controllers of bodies on
// two feet implement it.

class StanceControls {
public:
    virtual ~StanceControls() = default;

    // The combat stance of a weapon class (0 to 4), or -1 for unarmed: the default walks return.
    virtual void setWeaponStance(int weaponClass) = 0;
    // Whether the footsteps leave footprints at all (where the ground, blood or fire gives one).
    virtual void setLeavesFootprints(bool on) = 0;
};
