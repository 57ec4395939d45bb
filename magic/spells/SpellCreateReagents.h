#pragma once
// Spell 5: a reagent that suits the ground under the caster rises on a free ground spot in front
// of the caster. The effect flies to a target marker at the spot; where its particle was on the
// last frame it lived, the reagent is left lying still.
//
// Saved layer, after the Spell record: u32 version 1, the spot (3 f32), its orientation (w, x, y, z
// f32), the reagent type (u16) and 4 reserved u32. result is the phase: 0 not started, 1 flying.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "magic/Spell.h"

#include <array>

class SpellCreateReagents : public Spell {
public:
    static constexpr int SpellNumber = 5;
    static constexpr int ProcType = 111;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr float SearchStep = 16.0f;
    // The reagent class (0..9) of each terrain texture number 0..57.
    static const std::array<std::uint8_t, 58> terrainClass;

    SpellCreateReagents(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellCreateReagents();

    // Whether a ground spot lies in front of the caster.
    static bool canCastOn(Item* caster, Item* target);
    // A ground spot near the caster, probed outward in steps along 16 directions fanning out from
    // its facing; (0, 0, 0) when none is found.
    static Vector3 findReagentSpot(float step, Item* caster);
    // A reagent type drawn for the terrain texture under the caster.
    static std::uint16_t chooseReagentType(Item* caster);
    // The reagent class of a terrain texture number (class 0 outside the table).
    static int classOfTexture(int texture);
    static void registerClass();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    const Vector3& getSpot() const { return spot; }
    std::uint16_t getReagentType() const { return reagentType; }

private:
    void start();
    void follow();

    Vector3 spot;
    Quaternion spotOrientation;
    std::uint16_t reagentType = 0;
};
