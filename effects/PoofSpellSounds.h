#pragma once
// The spell sound templates, spell sound categories and bone numbers that the effect factories
// use, resolved by name once whenever the particle system sets itself up. A template missing from
// the sound data is 9999 (no sound); a category missing keeps a number no category uses.

#include <cstdint>

class PoofSpellSounds {
public:
    static constexpr int TemplateCount = 52;
    static constexpr int CategoryCount = 12;
    static constexpr int BoneCount = 35;
    static constexpr int NoSound = 9999;
    static constexpr std::uint8_t NoCategory = 255;

    enum Bone { Root, Torso, Waist, Head, Neck, LeftHand, RightHand, Sect1, Sect1A, Sect1B };

    // Resolves every name through the installed particle world.
    static void resolve();

    // By name: the template of "Spell 3F Fireball", the category of "Spell FX 1", the bone number
    // of "RIGHT_HAND". Unknown names give 9999, NoCategory and 0.
    static int templateNamed(const char* name);
    static std::uint8_t categoryNamed(const char* name);
    static std::int32_t boneNamed(const char* name);

    static int templateAt(int index);
    static std::uint8_t categoryAt(int index);
    static std::int32_t bone(int index);

    static const char* templateName(int index);
    static const char* categoryName(int index);
    static const char* boneName(int index);
};
