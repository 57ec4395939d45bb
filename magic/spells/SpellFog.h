#pragma once
// Spell 16: a lasting fog. The storm is pulled over the camera's place at full intensity (without
// storm sound or lightning) over five seconds and every active combatant leaves combat, for as
// long as the caster pays; at the end the storm goes back to where it was with its old intensity
// and the combatants may fight again. result is the phase: 0 not started, 1 the fog on.
//
// Saved layer: the Spell record only. The storm it displaced is not saved: a fog loaded from a
// saved game leaves the weather as it finds it when it ends.

#include "core/Vector3.h"
#include "magic/Spell.h"

class SpellFog : public Spell {
public:
    static constexpr int SpellNumber = 16;
    static constexpr int ProcType = 122;
    static constexpr float RollSeconds = 5.0f;
    static constexpr std::int32_t QuietStorm = 3; // no storm sound, no lightning

    SpellFog(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellFog();

    void run() override;
    void terminate() override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

private:
    Vector3 savedStormPosition;
    float savedStormIntensity = 0.0f;
    bool stormSaved = false;
};
