/*
 * Turns fixed lists of sound template, sound category and bone names into the numbers the
 * installed world gives them, and answers lookups from that cache. The name lists and the arrays
 * of one shared table run in parallel, so an index found in a list is also the place of its
 * number. resolve fills the table through PoofWorld and has to run before lookups give real
 * numbers. Until then they answer NoSound, NoCategory and 0, as they do for unknown names and
 * indexes out of range.
 */
#include "effects/PoofSpellSounds.h"

#include "effects/PoofWorld.h"

#include <array>
#include <cstring>
#include <strings.h>

namespace {
// Five names for each digit 0 to 8, in the order E, A, F, W, T, so "Spell 3F Fireball" stands at 3
// * 5 + 2 = 17. templateAt takes these places, so inserting a name shifts the ones after it. A
// TemplateCount above the number of names would leave null entries for strcmp.
const char* const templateNames[PoofSpellSounds::TemplateCount] = {
    "Spell 0E Stone", "Spell 0A Gust", "Spell 0F Ignite", "Spell 0W Douse", "Spell 0T Sanctify",
    "Spell 1E Create Reagents", "Spell 1A Ethereal Sight", "Spell 1F Light", "Spell 1W Light Heal", "Spell 1T Bind",
    "Spell 2E Crystal Barrier", "Spell 2A Lightning Bolt", "Spell 2F Infernal Armor", "Spell 2W Cure",
    "Spell 2T Mana Recovery", "Spell 3E Charm", "Spell 3A Telekinesis", "Spell 3F Fireball", "Spell 3W Fog",
    "Spell 3T Skygate", "Spell 4E Time Stop", "Spell 4A Wizard Eye", "Spell 4F Day", "Spell 4W Freeze",
    "Spell 4T Spirit Speak", "Spell 5E Summon Undead", "Spell 5A Levitate", "Spell 5F Flame Thrower",
    "Spell 5W Full Heal", "Spell 5T Reunite", "Spell 6E Meteorite", "Spell 6A Invisibility",
    "Spell 6F Ring of Fire", "Spell 6W Mana Breath", "Spell 6T Summon Pyros", "Spell 7E Death",
    "Spell 7A Teleport", "Spell 7F Summon Daemon", "Spell 7W Frost Storm", "Spell 7T Barrier of Life",
    "Spell 8E Earthquake", "Spell 8A Lightning Storm", "Spell 8F Inferno", "Spell 8W Acid Rain",
    "Spell 8T Armageddon", "Spell Summon Earth", "Spell Summon Air", "Spell Summon Fire", "Spell Summon Water",
    "Spell Summon Ether", "Spell Thunder Near", "Spell Thunder Far"};

const char* const categoryNames[PoofSpellSounds::CategoryCount] = {
    "Spell Windup 1", "Spell Windup 2", "Spell Pitch 1", "Spell Pitch 2", "Spell Strike 1", "Spell Strike 2",
    "Spell Fizzle 1", "Spell Fizzle 2", "Spell FX 1", "Spell FX 2", "Spell FX 3", "Spell FX 4"};

// The first ten names follow the order of enum Bone, so bone(RightHand), index 6, reads the number
// of RIGHT_HAND.
constexpr RegistryName boneNames[PoofSpellSounds::BoneCount] = {
    "ROOT", "TORSO", "WAIST", "HEAD", "NECK", "LEFT_HAND", "RIGHT_HAND", "SECT_1", "SECT_1A", "SECT_1B", "SECT_1C",
    "SECT_1D", "SECT_2", "SECT_2A", "SECT_2B", "SECT_2C", "SECT_2D", "SECT_3", "SECT_3A", "SECT_3B", "SECT_3C",
    "SECT_3D", "SECT_4", "SECT_4A", "SECT_4B", "SECT_4C", "SECT_4D", "SECT_5", "SECT_5A", "SECT_6", "SECT_6A",
    "SECT_7", "SECT_7A", "SECT_8", "SECT_8A"};

// Starts with the not-found answers, so a lookup made before resolve does not return 0 as though
// it were a template or category.
struct Table {
    std::array<int, PoofSpellSounds::TemplateCount> templates;
    std::array<std::uint8_t, PoofSpellSounds::CategoryCount> categories;
    std::array<std::int32_t, PoofSpellSounds::BoneCount> bones{};
    Table()
    {
        templates.fill(PoofSpellSounds::NoSound);
        categories.fill(PoofSpellSounds::NoCategory);
    }
};

Table& table()
{
    // Built at first use, so start-up order between source files does not matter.
    static Table t;
    return t;
}

template <class Name>
int indexOf(const Name* names, int count, const char* name, bool caseless)
{
    if (!name)
        return -1;
    for (int i = 0; i < count; ++i)
        if (caseless ? strcasecmp(names[i], name) == 0 : std::strcmp(names[i], name) == 0)
            return i;
    return -1;
}
} // namespace

void PoofSpellSounds::resolve()
{
    PoofWorld& world = PoofWorld::get();
    Table& t = table();
    // soundTemplate answers 9999 for an unknown name, the same value as NoSound, so the result is
    // stored without a test.
    for (int i = 0; i < TemplateCount; ++i)
        t.templates[i] = world.soundTemplate(templateNames[i]);
    for (int i = 0; i < CategoryCount; ++i) {
        std::uint8_t number = NoCategory;
        // The number counts only when the lookup succeeds, whatever the variable holds after a
        // failure.
        t.categories[i] = world.soundCategory(categoryNames[i], number) ? number : NoCategory;
    }
    for (int i = 0; i < BoneCount; ++i)
        t.bones[i] = world.registryNumber(boneNames[i]);
}

int PoofSpellSounds::templateNamed(const char* name)
{
    const int i = indexOf(templateNames, TemplateCount, name, false);
    return i < 0 ? NoSound : table().templates[i];
}

std::uint8_t PoofSpellSounds::categoryNamed(const char* name)
{
    const int i = indexOf(categoryNames, CategoryCount, name, false);
    return i < 0 ? NoCategory : table().categories[i];
}

std::int32_t PoofSpellSounds::boneNamed(const char* name)
{
    // Bone names match in either letter case, so "right_hand" finds RIGHT_HAND, while template and
    // category names must match exactly.
    const int i = indexOf(boneNames, BoneCount, name, true);
    return i < 0 ? 0 : table().bones[i];
}

int PoofSpellSounds::templateAt(int index)
{
    return index >= 0 && index < TemplateCount ? table().templates[index] : NoSound;
}

std::uint8_t PoofSpellSounds::categoryAt(int index)
{
    return index >= 0 && index < CategoryCount ? table().categories[index] : NoCategory;
}

std::int32_t PoofSpellSounds::bone(int index)
{
    return index >= 0 && index < BoneCount ? table().bones[index] : 0;
}

const char* PoofSpellSounds::templateName(int index)
{
    return index >= 0 && index < TemplateCount ? templateNames[index] : "";
}

const char* PoofSpellSounds::categoryName(int index)
{
    return index >= 0 && index < CategoryCount ? categoryNames[index] : "";
}

const char* PoofSpellSounds::boneName(int index)
{
    return index >= 0 && index < BoneCount ? boneNames[index].text() : "";
}
