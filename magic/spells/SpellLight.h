#pragma once
// Spell 7: a light conjured in the caster's hand that then drifts along above the caster while the
// caster pays for it (five minutes when cast instantly). Lights of one caster queue behind each
// other and hand the running light on, so a recast makes no second light; a map change relaunches
// it at the caster's place plus its turned offset. result is the phase (0 being cast, 1 lasting);
// stage walks 2, 3 (waiting for the release), 4, 5 (launch) during the cast.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32. The light's emitter is
// found again through the light's item whenever it is needed.

#include "core/Vector3.h"
#include "magic/Spell.h"

class SpellLight : public Spell {
public:
    static constexpr int SpellNumber = 7;
    static constexpr int ProcType = 113;
    static constexpr std::uint32_t ItemCastDurationMs = 300000;
    // The offset a light is relaunched at after a map change when it had no light item.
    static constexpr float CarryHeight = 160.0f;

    SpellLight(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading and for the carry-over.
    SpellLight();

    // Whether the caster stands above the water surface.
    static bool canCastOn(Item* caster, Item* target);
    static void registerClass();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void postLoad() override { init(); }
    void terminate() override;
    void onCastContact(int, int) override { release(); }
    void onCastAnimationEnd(int) override { release(); }
    void saveState(SpellSnapshotNode& node) override;
    void restoreState(SpellSnapshotNode& node) override;

    const Vector3& getLightPosition() const { return lightPosition; }
    const Vector3& getLightVelocity() const { return lightVelocity; }

private:
    // Class name and duration, then takes over the state of a queued twin.
    void init();
    void release();
    void launch();
    Vector3 velocityOfLight() const;
    SpellLight* twin() const;

    Vector3 lightPosition;
    Vector3 lightVelocity;
};
