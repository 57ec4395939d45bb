#pragma once
// The names the game's code looks up in the name registry, and RegistryName, the only way the code
// asks for one (RegistryManager::getNumber, PoofWorld::registryNumber). A RegistryName is made at
// compile time from a name of the table below, letter case ignored; a name missing from the table
// does not compile, so the table stays the whole list of names the code asks the shipped data for.

#include <string_view>

namespace registrynames {

inline constexpr std::string_view all[] = {
    // A model's own structure.
    "COLLISIONBOX", "DUMMY_ROOT_NODE",
    // The body's bones.
    "ROOT", "BIP01", "PELVIS", "HIPS", "WAIST", "TORSO", "NECK", "HEAD", "LEFT_SHOULDER", "RIGHT_SHOULDER",
    "LEFT_BICEP", "RIGHT_BICEP", "LEFT_FOREARM", "RIGHT_FOREARM", "LEFT_HAND", "RIGHT_HAND", "LEFT_THIGH",
    "RIGHT_THIGH", "LEFT_SHIN", "RIGHT_SHIN", "LEFT_FOOT", "RIGHT_FOOT",
    // The avatar's combat turn.
    "BIP01_COMBATROT1", "BIP01_COMBATROT2", "BIP01_COMBATROT3", "BIP01_COMBATROT4",
    // The weapon hard points.
    "HARD_1", "HARD_3", "HARD_5", "HARD_6", "HARD_7", "HARD_8", "BOGUS",
    // Where effects, strikes and trails hang.
    "SPELL", "NODE_SPELL", "SPITTER", "NODE_MAGIC1", "NODE_TORCHFLAME", "ATTACK", "NODE_ATTACK", "MOTION_TRAIL_1",
    "MOTION_TRAIL_2", "BLOOD_TRAIL_1", "BLOOD_TRAIL_2",
    // The moving parts of items.
    "HINGE_1", "HINGE_2", "HINGE_L", "HINGE_R", "SECT_1", "SECT_1A", "SECT_1B", "SECT_1C", "SECT_1D", "SECT_2",
    "SECT_2A", "SECT_2B", "SECT_2C", "SECT_2D", "SECT_3", "SECT_3A", "SECT_3B", "SECT_3C", "SECT_3D", "SECT_4",
    "SECT_4A", "SECT_4B", "SECT_4C", "SECT_4D", "SECT_5", "SECT_5A", "SECT_6", "SECT_6A", "SECT_7", "SECT_7A",
    "SECT_8", "SECT_8A",
    // The liche's own bones.
    "SPHERE", "STAFF", "RIGHT_BONE_A", "RIGHT_BONE_B", "RIGHT_BONE_C", "RIGHT_BONE_D", "RIGHT_BONE_E",
    "RIGHT_BONE_F", "RIGHT_BONE_G", "LEFT_BONE_A", "LEFT_BONE_B", "LEFT_BONE_C", "LEFT_BONE_D", "LEFT_HAND_A",
    "LEFT_HAND_B", "LEFT_HAND_C", "LEFT_HAND_D", "LEFT_HAND_E", "LEFT_HAND_F", "LEFT_HAND_G", "LEFT_HAND_H",
    "LEFT_HAND_I",
    // The winged gargoyle's wings.
    "RIGHT_WING_A", "RIGHT_WING_B", "RIGHT_WING_C", "RIGHT_WING_D", "RIGHT_WING_E", "RIGHT_WING_F", "RIGHT_WING_G",
    "LEFT_WING_A", "LEFT_WING_B", "LEFT_WING_C", "LEFT_WING_D", "LEFT_WING_E", "LEFT_WING_F", "LEFT_WING_G",
};

constexpr char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t n = 0; n < a.size(); ++n)
        if (upper(a[n]) != upper(b[n]))
            return false;
    return true;
}

constexpr bool listed(std::string_view name)
{
    for (std::string_view known : all)
        if (sameName(known, name))
            return true;
    return false;
}

// Called only when a name is not in the table: not a constant expression, so such a name does not compile.
inline void nameMissingFromRegistryNames() {}

} // namespace registrynames

class RegistryName {
public:
    // No name (an empty slot of a table): looks up nothing.
    constexpr RegistryName() = default;
    consteval RegistryName(const char* name) : text_(name)
    {
        if (!registrynames::listed(name))
            registrynames::nameMissingFromRegistryNames();
    }

    constexpr const char* text() const { return text_; }
    // The name as written in the code; null for no name.
    constexpr operator const char*() const { return text_; }

private:
    const char* text_ = nullptr;
};
