// The capital's sample content, read from its sources: the jail's, Scornhold's and Lakemere's
// people and the townsfolk stand on dry ground in their places, the items their talks move are
// types, their merchant lists list known goods, and each post starts its talker's talk at an entry
// the talk answers, within reach.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "npc/NPCRecord.h"
#include "tests/tools/MerchantBooks.h"
#include "tests/tools/SampleWorldContent.h"
#include "tools/SampleNpcs.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"

namespace {

class CapitalJailContent : public SampleWorldContent {
protected:
    void SetUp() override
    {
        SampleWorldContent::SetUp();
        records = recordsByNumber();
    }

    bool inArea(int x, int y, int number) const
    {
        for (const SampleWorld::Area& area : world.areas)
            for (const SampleWorld::AreaBox& box : area.boxes)
                if (area.number == number && x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1)
                    return true;
        return false;
    }

    std::map<int, const SampleNpcs::Npc*> records;
};

TEST_F(CapitalJailContent, PeopleStandOnDryGroundInTheirPlaces)
{
    // Keller (257) and Roprick (135) stand in the castle household, Simon (119) on the crew's shore.
    for (int n : {256, 285, 262, 263, 265, 283, 42, 258, 259, 57, 132, 38, 226, 141, 295, 136, 227, 260}) {
        ASSERT_TRUE(records.count(n)) << n;
        const SampleNpcs::Npc& npc = *records[n];
        EXPECT_EQ(npc.map, 14) << n;
        EXPECT_TRUE(npc.x >= 13300 && npc.x <= 16000 && npc.y >= 9500 && npc.y <= 12400) << n;
        EXPECT_GT(npc.z, map->waterHeight) << n << " stands in the water";
        EXPECT_TRUE(npc.stateFlags & NPCStateFlag::Passive) << n;
    }
    // Jastral starts in the street outside his bakery and Nico in his cell: their rounds and the
    // cell's lock take them in.
    const struct {
        int npc;
        int area;
        bool inside;
    } places[] = {{262, 6, true}, {263, 6, true}, {265, 51, true}, {42, 14, true}, {258, 11, false}, {259, 18, false}};
    for (const auto& p : places)
        EXPECT_EQ(inArea(records[p.npc]->x, records[p.npc]->y, p.area), p.inside) << p.npc << " area " << p.area;
    ASSERT_EQ(records[265]->carried.size(), 1u) << "Thadious holds his piece of the Kiran Stone";
    EXPECT_EQ(records[265]->carried.front().type, 5008);
    EXPECT_EQ(records[265]->carried.front().tag, 46);
    ASSERT_EQ(records[42]->carried.size(), 1u) << "Leon's gold stack";
    EXPECT_EQ(records[42]->carried.front().type, 908);
}

TEST_F(CapitalJailContent, TheItemsAndMerchantListsOfTheTalksAreKnown)
{
    for (int type : {908, 3130, 4883, 5008, 5467, 5492, 5525})
        EXPECT_NE(world.findType(type), nullptr) << type;
    const SampleWorld::ItemType* key = world.findType(5492);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->baseType, 573) << "the cell key is a key";
    EXPECT_TRUE(std::any_of(map->items.begin(), map->items.end(), [](const SampleWorld::PlacedItem& item) {
        return item.type == 5492;
    })) << "the cell key lies in the world";
    EXPECT_TRUE(std::any_of(map->items.begin(), map->items.end(), [this](const SampleWorld::PlacedItem& item) {
        return item.type == 4883 && inArea(item.x, item.y, 25);
    })) << "the find Orson asks about lies in Scornhold";

    expectMerchantListsOfTypes(world, {187, 188, 189, 190, 191, 192, 193, 194, 195}, 2);
}

TEST_F(CapitalJailContent, EachPostStartsItsTalkersTalkAtAnAnsweredEntryWithinReach)
{
    constexpr int TalkCommand = 48, Reach = 1280;
    const struct {
        int script, talker, entry;
    } posts[] = {{440, 256, 102}, {443, 256, 103}, {444, 265, 100}, {445, 265, 101}, {446, 265, 102},
                 {447, 283, 101}, {448, 42, 101},  {449, 57, 101},  {450, 57, 102},  {451, 57, 103},
                 {452, 57, 104},  {453, 259, 100}, {454, 259, 101}, {455, 259, 101}};
    for (const auto& p : posts) {
        SCOPED_TRACE(testing::Message() << "script " << p.script);
        const auto script = std::find_if(world.triggerScripts.begin(), world.triggerScripts.end(),
                                         [&](const SampleWorld::TriggerScript& s) { return s.id == p.script; });
        ASSERT_NE(script, world.triggerScripts.end());
        // Tests, flags and moves may come first; the talk ends the script (the cells' bars, which
        // count Tyson's warnings, end with the third).
        ASSERT_FALSE(script->commands.empty());
        EXPECT_EQ(script->commands.back(), (std::array<int, 4>{TalkCommand, 0, p.talker, p.entry}));
        const auto post = std::find_if(map->items.begin(), map->items.end(), [&](const SampleWorld::PlacedItem& item) {
            return item.triggers[0] == p.script;
        });
        ASSERT_NE(post, map->items.end());
        const SampleNpcs::Npc& talker = *records.at(p.talker);
        EXPECT_LE(std::hypot(post->x - talker.x, post->y - talker.y), Reach);
    }
}

} // namespace
