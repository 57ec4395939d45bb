/*
 * Holds the built-in spell data and the fixed mappings from spell numbers to circles, icons and
 * item types. The constructor walks the source rows, narrows each number to its SpellInfo field,
 * puts translated text in place of the English name, and hands the row to add, which files it by
 * id for get to find. The circle, icon and item lookups are static and read constant data only, so
 * they work without a SpellTable object.
 */
#include "magic/SpellTable.h"

#include "talk/LineTranslation.h"

namespace {

// Plain numbers and C strings let the whole source array be constexpr; the std::string members of
// SpellInfo are filled from it at run time.
struct RowSource {
    int id;
    const char* name;
    int text;   // text number of the name, 0 for none
    int mode;
    std::uint32_t flags;
    std::uint32_t damage;
    int minDamage, maxDamage;
    // Separate from lasting: spell 23 has a rate of 1.5 here but is not marked as lasting.
    float manaPerSecond;
    int mana;
    int reagents;
    int lasting;
    const char* incantation;
};

// One mana point a minute, the upkeep of spells 7 and 19.
constexpr float sixtieth = 1.0f / 60.0f;
// Fills the incantation of spells 37 to 46, whose mana and reagents are zero as well.
constexpr const char* placeholder = "Tor";

// In the order the rows are added.
constexpr RowSource sources[] = {
    {1, "Stone", 102, 0, 0x4, 2, 1, 3, 0.0f, 0, 0x00, 0, "Kel Dun"},
    {2, "Gust", 103, 5, 0x80000004, 0, 0, 0, 0.0f, 0, 0x00, 0, "Sur Vai"},
    {3, "Ignite", 104, 5, 0x8, 0, 0, 0, 0.0f, 0, 0x00, 0, "Pyr Ta"},
    {4, "Douse", 105, 5, 0xC, 0, 0, 0, 0.0f, 0, 0x00, 0, "Mur Ta"},
    {5, "Create Reagents", 106, 5, 0x2, 0, 0, 0, 0.0f, 5, 0xFF, 0, "Orn Kel Vai"},
    {6, "Telekenesis", 107, 5, 0x8, 0, 0, 0, 0.0f, 15, 0xA8, 0, "Dal Mov"},
    {7, "Light", 108, 5, 0x2, 0, 0, 0, sixtieth, 5, 0x01, 1, "Lum"},
    {8, "Light Heal", 109, 2, 0x2, 0, 0, 0, 0.0f, 5, 0x16, 0, "Sal Ven"},
    {9, "Crystal Barrier", 110, 1, 0x4, 0, 0, 0, 0.0f, 10, 0xA8, 0, "Vit Kel Mur"},
    {10, "Lightning Bolt", 111, 0, 0x14, 1040, 22, 25, 0.0f, 5, 0xA1, 0, "Fal Ska"},
    {11, "Infernal Armor", 112, 5, 0x2, 64, 5, 10, 0.5f, 10, 0x91, 1, "Pyr Tek Sal"},
    {12, "Cure", 113, 2, 0x2, 0, 0, 0, 0.0f, 10, 0x06, 0, "Sal Nor"},
    {13, "Meteorite", 114, 0, 0x4, 32, 50, 55, 0.0f, 30, 0x89, 0, "Ast Kel Fal"},
    {14, "Wizard Eye", 115, 5, 0x2, 0, 0, 0, 0.5f, 20, 0xF9, 1, "Ocu Dal"},
    {15, "Fireball", 116, 0, 0x80000014, 64, 30, 35, 0.0f, 15, 0xA9, 0, "Pyr Orb"},
    {16, "Fog", 117, 5, 0x2, 0, 0, 0, 0.25f, 15, 0x54, 1, "Neb Mur"},
    {17, "Charm", 118, 0, 0x10, 0, 0, 0, 0.25f, 15, 0x70, 1, "Ami Tor Ven"},
    {18, "Etherial Sight", 119, 5, 0x2, 0, 0, 0, 0.05f, 10, 0x90, 1, "Ocu Vai Lum"},
    {19, "Day", 120, 5, 0x2, 0, 0, 0, sixtieth, 20, 0x81, 1, "Sol Lum"},
    {20, "Freeze", 121, 1, 0x18, 128, 0, 0, 0.0f, 20, 0xA1, 0, "Gel Mur Ska"},
    {21, "Summon Undead", 122, 1, 0xC, 0, 0, 0, 0.0f, 25, 0x58, 0, "Mor Ven Dun"},
    {22, "Levitate", 123, 3, 0x2, 0, 0, 0, 0.0f, 25, 0x18, 0, "Sur Dal"},
    {23, "Flame Thrower", 124, 0, 0x4, 64, 10, 15, 1.5f, 25, 0xB1, 0, "Pyr Fal Vai"},
    {24, "Full Heal", 125, 2, 0x2, 0, 0, 0, 0.0f, 25, 0x86, 0, "Sal Ven Nor"},
    {25, "Death", 126, 0, 0x10, 32, 100, 100, 0.0f, 35, 0xE1, 0, "Mor Ska"},
    {26, "Invisibility", 127, 5, 0x2, 0, 0, 0, 1.0f, 30, 0x48, 1, "Nul Ocu"},
    {27, "Ring of Fire", 128, 0, 0x2, 64, 20, 35, 0.0f, 30, 0x99, 0, "Pyr Orb Dun"},
    {28, "Mana Breath", 129, 5, 0x2, 0, 0, 0, 2.5f, 30, 0x92, 1, "Vai Sal Orn"},
    {29, "Time Stop", 130, 5, 0x2, 0, 0, 0, 20.0f, 20, 0x8C, 1, "Tem Nul"},
    {30, "Teleport", 131, 3, 0x4, 0, 0, 0, 0.0f, 35, 0x98, 0, "Dal Mov Sur"},
    {31, "Summon Deamon", 132, 5, 0x4, 0, 0, 0, 0.0f, 35, 0xD8, 0, "Mor Pyr Ven Dun"},
    {32, "Frost Storm", 133, 0, 0x2, 128, 5, 40, 0.0f, 35, 0x89, 0, "Gel Vai Fal"},
    {33, "Earthquake", 134, 0, 0x2, 0, 30, 50, 0.0f, 40, 0x89, 0, "Kel Dun Mov"},
    {34, "Lightning Storm", 135, 0, 0x4, 1040, 40, 45, 0.0f, 40, 0xA5, 0, "Fal Ska Vai"},
    {35, "Inferno", 136, 0, 0x2, 64, 35, 40, 0.0f, 40, 0x89, 0, "Pyr Mor Dun"},
    {36, "Acid Rain", 137, 0, 0x2, 128, 10, 85, 2.5f, 40, 0x88, 1, "Mur Tek Fal"},
    {37, "Sanctify", 150, 5, 0x4, 0, 0, 0, 0.0f, 0, 0x00, 0, placeholder},
    {38, "Bind", 151, 5, 0x8, 0, 0, 0, 0.0f, 0, 0x00, 0, placeholder},
    {39, "Mana Recover", 152, 5, 0x2, 0, 0, 0, 0.0f, 0, 0x00, 0, placeholder},
    {41, "Spirit Talk", 154, 5, 0x2, 0, 0, 0, 0.0f, 0, 0x00, 0, placeholder},
    {42, "Berserker", 155, 0, 0x2, 0, 0, 0, 0.0f, 0, 0x00, 0, placeholder},
    {40, "Skygate", 153, 5, 0x4, 0, 0, 0, 0.0f, 0, 0x00, 0, placeholder},
    {44, "Resurrect", 157, 5, 0x8, 0, 0, 0, 0.0f, 0, 0x00, 0, placeholder},
    {43, "Summon Pyros", 156, 5, 0x2, 0, 0, 0, 0.0f, 0, 0x00, 0, placeholder},
    {45, "Armageddon", 158, 5, 0x2, 0, 0, 0, 0.0f, 0, 0x00, 0, placeholder},
    {46, "SpellFailure", 0, 5, 0x2, 0, 0, 0, 0.0f, 0, 0x00, 0, placeholder},
    {47, "Stone", 102, 0, 0x8, 2, 10, 20, 0.0f, 10, 0x00, 0, "Kel Dun Ska"},
};

} // namespace

SpellTable::SpellTable()
{
    for (const RowSource& s : sources) {
        SpellInfo row;
        row.id = s.id;
        row.targetMode = s.mode;
        row.flags = s.flags;
        row.damageTypes = s.damage;
        // The byte casts keep only the low eight bits, so damage, mana and reagents in the sources
        // must stay within 0 to 255. The highest now is 0xFF, the reagents of spell 5.
        row.minDamage = static_cast<std::uint8_t>(s.minDamage);
        row.maxDamage = static_cast<std::uint8_t>(s.maxDamage);
        row.manaPerSecond = s.manaPerSecond;
        row.manaCost = static_cast<std::uint8_t>(s.mana);
        row.reagents = static_cast<std::uint8_t>(s.reagents);
        row.hasDuration = static_cast<std::uint8_t>(s.lasting);
        row.incantation = s.incantation;
        // A text number of 0, as for spell 46, keeps the English name and skips the lookup. Names
        // are fetched once, here, so a later change of texts does not reach a table already built.
        row.name = s.text ? translateLineByNumber(s.text, s.name)->getText() : s.name;
        add(row);
    }
}

void SpellTable::add(const SpellInfo& row)
{
    // A row outside 1..47 is dropped silently and not counted.
    if (row.id < 1 || row.id > Count)
        return;
    // Filing by id makes the source order unimportant: 41 and 42 are listed before 40, yet land in
    // slots 40 and 41, with 40 in slot 39.
    table_[static_cast<std::size_t>(row.id - 1)] = row;
    // Counts stored rows, not distinct ids: a repeated id would replace the earlier row and still
    // add one. The sources have no repeats, so the count ends at 47.
    ++rows_;
}

// The pointer leads into this object's own array, so it must not outlive the table. Null means
// only that the number is out of range; a slot that was never filled would come back as a default
// row with id 0.
const SpellInfo* SpellTable::get(int spell) const
{
    if (spell < 1 || spell > Count)
        return nullptr;
    return &table_[static_cast<std::size_t>(spell - 1)];
}

// Spells 5 to 36 fall four to a circle but not in number order, so no formula serves: 6 is in
// circle 3 while 18 is in circle 2.
int SpellTable::circle(int spell)
{
    switch (spell) {
    case 5: case 7: case 8: case 10: return 1;
    case 9: case 11: case 12: case 18: return 2;
    case 6: case 15: case 16: case 17: return 3;
    case 14: case 19: case 20: case 29: return 4;
    case 21: case 22: case 23: case 24: return 5;
    case 13: case 26: case 27: case 28: return 6;
    case 25: case 30: case 31: case 32: return 7;
    case 33: case 34: case 35: case 36: return 8;
    default: return 0;
    }
}

// Takes two separate number ranges, 1..36 and 137..145. Spell 13 reads icons[12], which is 7010;
// 137 reads rituals[0], which is 684. Plain 37 to 47 lie in neither range and give 7041. The
// bounds below must change together with the array sizes.
std::uint16_t SpellTable::iconType(int spell)
{
    static constexpr std::uint16_t icons[36] = {654, 635, 638, 623, 617, 658, 642, 643, 618, 644, 639, 619,
                                                7010, 662, 627, 630, 616, 626, 620, 631, 656, 641, 629, 633,
                                                621, 640, 652, 646, 660, 659, 655, 632, 625, 645, 7011, 7012};
    static constexpr std::uint16_t rituals[9] = {684, 680, 682, 681, 685, 683, 686, 679, 678};
    if (spell >= 1 && spell <= 36)
        return icons[spell - 1];
    if (spell >= 137 && spell <= 145)
        return rituals[spell - 137];
    return 7041;
}

namespace {

// (item type, spell) for every spell item.
constexpr std::pair<int, int> spellItems[] = {
    {5330, 25}, {5335, 1},  {5337, 2},  {5338, 3},  {5339, 4},  {5340, 5},  {5341, 18}, {5342, 7},  {5343, 8},
    {5344, 9},  {5345, 10}, {5347, 11}, {5348, 12}, {5349, 17}, {5350, 6},  {5351, 15}, {5352, 16}, {5353, 29},
    {5354, 14}, {5355, 19}, {5356, 20}, {5357, 21}, {5358, 22}, {5359, 23}, {5360, 24}, {5361, 13}, {5362, 26},
    {5363, 27}, {5364, 28}, {5365, 30}, {5366, 31}, {5367, 32}, {5368, 33}, {5369, 34}, {5370, 35}, {5371, 36},
};

} // namespace

// Searches the pairs because the item types have gaps and follow no spell order: 5341 gives 18,
// while 5336 and 5346 are not listed and give 48. That answer lies outside the table, so get
// returns null for it.
int SpellTable::spellIdFromItemType(int type)
{
    for (const auto& [itemType, spell] : spellItems)
        if (itemType == type)
            return spell;
    return NoSpell;
}

std::uint16_t SpellTable::itemTypeFromSpellId(int spell)
{
    // Each spell stands in one pair, so the first match is the only one: 18 gives 5341. If a spell
    // were listed twice, the earlier pair would win.
    for (const auto& [itemType, id] : spellItems)
        if (id == spell)
            return static_cast<std::uint16_t>(itemType);
    return 0;
}
