// The spell table's rows and the fixed mappings by spell number.

#include "magic/SpellTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <string>

TEST(SpellTableTest, RowsSitAtTheirOwnNumbersWhateverTheOrderTheyWereBuiltIn)
{
    const SpellTable table;
    EXPECT_EQ(table.rowCount(), 47);
    // Rows 1 and 47 share the name "Stone" but differ in cost and flags, so a name does not
    // identify a row; only the number does.
    const struct {
        int id;
        const char* name;
        int cost;
        std::uint32_t flags;
    } rows[] = {{1, "Stone", 0, 0x4},        {40, "Skygate", 0, 0x4},  {41, "Spirit Talk", 0, 0x2},
                {43, "Summon Pyros", 0, 0x2}, {44, "Resurrect", 0, 0x8}, {46, "SpellFailure", 0, 0x2},
                {47, "Stone", 10, 0x8},       {29, "Time Stop", 20, 0x2}, {15, "Fireball", 15, 0x80000014}};
    for (const auto& row : rows) {
        const SpellInfo* info = table.get(row.id);
        ASSERT_NE(info, nullptr) << row.id;
        EXPECT_EQ(info->id, row.id);
        EXPECT_EQ(info->name, row.name) << row.id;
        EXPECT_EQ(info->manaCost, row.cost) << row.id;
        EXPECT_EQ(info->flags, row.flags) << row.id;
    }
    // Numbers start at 1 and end at 47; one step outside on either side answers null.
    EXPECT_EQ(table.get(0), nullptr);
    EXPECT_EQ(table.get(48), nullptr);
    // Compared bit by bit, so the stored float must be exact. 0x3C888889 is 1/60, one mana a
    // minute, and 0x3D4CCCCD is 0.05, one mana every 20 seconds.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(table.get(7)->manaPerSecond), 0x3C888889u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(table.get(18)->manaPerSecond), 0x3D4CCCCDu);
    EXPECT_EQ(table.get(47)->minDamage, 10);
    EXPECT_EQ(table.get(47)->maxDamage, 20);
}

TEST(SpellTableTest, IncantationsAreOneToFiveCapitalisedWords)
{
    const SpellTable table;
    for (int id = 1; id <= SpellTable::Count; ++id) {
        const std::string& words = table.get(id)->incantation;
        ASSERT_FALSE(words.empty()) << id;
        // Starts at one word and adds one for each space. As a capital must follow every space, a
        // double or trailing space fails too.
        int count = 1;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] == ' ') {
                ++count;
                ASSERT_TRUE(i + 1 < words.size() && std::isupper(static_cast<unsigned char>(words[i + 1]))) << id;
            }
        }
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(words[0]))) << id;
        EXPECT_LE(count, 5) << id;
    }
    // Two spells share these words, so an incantation cannot serve as a key to one spell.
    EXPECT_EQ(table.get(37)->incantation, table.get(46)->incantation);
}

TEST(SpellTableTest, CirclesItemsAndIcons)
{
    // Spells 37 and 47 have no item, hence type 0 and no way back from it. Numbers 137 and 145 lie
    // beyond the table's 47 rows, yet they have icons of their own.
    const struct {
        int spell, circle, itemType, icon;
    } cases[] = {{1, 0, 5335, 654},  {4, 0, 5339, 623},   {5, 1, 5340, 617},  {18, 2, 5341, 626},
                 {13, 6, 5361, 7010}, {25, 7, 5330, 621}, {36, 8, 5371, 7012}, {37, 0, 0, 7041},
                 {47, 0, 0, 7041},    {137, 0, 0, 684},   {145, 0, 0, 678}};
    for (const auto& c : cases) {
        EXPECT_EQ(SpellTable::circle(c.spell), c.circle) << c.spell;
        EXPECT_EQ(SpellTable::itemTypeFromSpellId(c.spell), c.itemType) << c.spell;
        EXPECT_EQ(SpellTable::iconType(c.spell), c.icon) << c.spell;
        if (c.itemType) {
            EXPECT_EQ(SpellTable::spellIdFromItemType(c.itemType), c.spell);
        }
    }
    // 5331, 5336 and 5346 lie between item types that do belong to spells, so the way back must
    // not treat the range as unbroken. Type 0 must not lead to a spell without an item.
    for (int type : {5331, 5336, 5346, 5522, 0})
        EXPECT_EQ(SpellTable::spellIdFromItemType(type), SpellTable::NoSpell) << type;
    EXPECT_EQ(SpellTable::element(1), 1);
    EXPECT_EQ(SpellTable::element(6), 2);
    EXPECT_EQ(SpellTable::element(16), 0);
}
