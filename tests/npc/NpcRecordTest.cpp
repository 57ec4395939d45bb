// The NPC record's spells, kept in the saved bytes of the NPC table.

#include "npc/NPCRecord.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "core/SaveStream.h"
#include "npc/NPCDataManager.h"
#include "npc/NpcFieldPointers.h"

namespace {

TEST(NpcRecordSpells, LearnedSpellsAndTheCircleAreBitsAndAByteOfTheSavedRecord)
{
    NPCDataManager npcs;
    NPCRecord& avatar = npcTable[0];
    for (int spell : {0, 1, 9, 38, 46, -1, 47, 96})
        avatar.learnSpell(spell);
    avatar.setHighestSpellCircle(8);
    const std::uint8_t* bytes = npcs.record(0);
    EXPECT_EQ(bytes[37], 8);
    EXPECT_EQ(bytes[280], 0x03);      // spells 0 and 1
    EXPECT_EQ(bytes[281], 0x02);      // 9
    EXPECT_EQ(bytes[284], 0x40);      // 38
    EXPECT_EQ(bytes[285], 0x40);      // 46
    for (int i = 286; i < 292; ++i)   // nothing beyond spell 46, nor in the next field
        EXPECT_EQ(bytes[i], 0) << i;
    for (int spell = -1; spell <= 47; ++spell) {
        const bool learned = spell == 0 || spell == 1 || spell == 9 || spell == 38 || spell == 46;
        EXPECT_EQ(avatar.knowsSpell(spell), learned) << spell;
    }
    EXPECT_FALSE(npcTable[1].knowsSpell(1));

    // They travel with the table through the save stream.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        SaveStreamScope scope(file);
        ASSERT_TRUE(npcs.saveTable());
    }
    std::rewind(file);
    NPCDataManager loaded;
    {
        SaveStreamScope scope(file);
        ASSERT_TRUE(loaded.loadTable());
    }
    std::fclose(file);
    EXPECT_TRUE(avatar.knowsSpell(38));
    EXPECT_EQ(avatar.highestSpellCircle(), 8);
}

TEST(NpcRecordSpells, WithoutATableNothingIsLearned)
{
    NPCRecord outside;
    outside.learnSpell(3);
    outside.setHighestSpellCircle(2);
    EXPECT_FALSE(outside.knowsSpell(3));
    EXPECT_EQ(outside.highestSpellCircle(), 0);
}

// Saved records name a record's 32-bit field by index x 316 + its stored offset; only listed
// fields can be named, and anything else is refused both ways.
TEST(NpcFieldPointers, ListedFieldsRoundTripAndOthersAreRefused)
{
    struct Case {
        std::int32_t* field;
        std::int32_t offset;
    };
    const Case listed[] = {
        {&npcTable[0].strength, 40},           {&npcTable[0].intelligence, 48},
        {&npcTable[3].dexterity, 3 * 316 + 44}, {&npcTable[3].skills[0], 3 * 316 + 292},
        {&npcTable[511].skills[4], 511 * 316 + 308},
    };
    for (const Case& c : listed) {
        EXPECT_EQ(npcFieldSaveOffset(c.field), c.offset);
        std::int32_t* back = nullptr;
        EXPECT_TRUE(npcFieldFromSaveOffset(c.offset, back)) << c.offset;
        EXPECT_EQ(back, c.field) << c.offset;
    }
    std::int32_t* none = &npcTable[0].strength;
    EXPECT_EQ(npcFieldSaveOffset(nullptr), -1);
    EXPECT_TRUE(npcFieldFromSaveOffset(-1, none));
    EXPECT_EQ(none, nullptr);

    std::int32_t outside = 0;
    EXPECT_EQ(npcFieldSaveOffset(&outside), -2);
    EXPECT_EQ(npcFieldSaveOffset(&npcTable[2].hitPoints), -2) << "hit points are 16 bits in the stored record";
    for (std::int32_t offset : {52, 316 + 41, -2, 512 * 316, 512 * 316 + 40, 0x7FFFFFFF}) {
        std::int32_t* field = &outside;
        EXPECT_FALSE(npcFieldFromSaveOffset(offset, field)) << offset;
        EXPECT_EQ(field, nullptr) << offset;
    }
}

} // namespace
