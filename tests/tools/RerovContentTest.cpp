// The sample world's people of the gypsy camp near Rerov and of Lakemere, read from its sources:
// they stand on dry ground in their place of map 14, the guards and the gypsies as kinds with
// several bodies each, Raxos and the guards in the First Citizen's house (area 40), Elena in her
// shop (area 50); the items their talks move are types and their merchant lists list types. The
// Rom Baro and his daughter stand where Dureviriri's scenes find them, and the Rom Baro's vision is a
// camera point his trigger reaches.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "npc/NPCRecord.h"
#include "tests/tools/MerchantBooks.h"
#include "tests/tools/SampleWorldContent.h"
#include "tools/SampleNpcs.h"
#include "tools/SampleWorld.h"

namespace {

class RerovContent : public SampleWorldContent {
protected:
    void SetUp() override
    {
        SampleWorldContent::SetUp();
        records = recordsByNumber();
    }

    static bool inPlace(int x, int y) { return x >= 1000 && x <= 5000 && y >= 1000 && y <= 4000; }

    bool inArea(int number, int x, int y) const
    {
        for (const SampleWorld::Area& area : world.areas) {
            if (area.number != number || area.map != 14)
                continue;
            for (const SampleWorld::AreaBox& box : area.boxes) {
                if (x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1)
                    return true;
            }
        }
        return false;
    }

    std::map<int, const SampleNpcs::Npc*> records;
};

TEST_F(RerovContent, PeopleStandOnDryGroundInTheirPlaceWithTheirAreas)
{
    for (int npc : {62, 26, 81, 39, 30, 41, 23, 25, 12, 169, 170}) {
        SCOPED_TRACE(npc);
        ASSERT_TRUE(records.count(npc));
        const SampleNpcs::Npc& record = *records.at(npc);
        EXPECT_EQ(record.map, 14);
        EXPECT_TRUE(inPlace(record.x, record.y)) << record.name;
        EXPECT_GT(record.z, map->waterHeight) << record.name << " stands in the water";
        const bool kind = npc == 81 || npc == 169 || npc == 170;
        EXPECT_EQ((record.flags & NPCRecord::flagSharedRecord) != 0, kind) << "a kind's record stands for its bodies";
        EXPECT_EQ(inArea(40, record.x, record.y), npc == 26 || npc == 81) << "the First Citizen's house";
        EXPECT_EQ(inArea(50, record.x, record.y), npc == 25) << "Elena's shop";
    }
    // Several bodies of each kind; the guards' bodies stand in the house.
    std::map<int, int> bodies;
    for (const SampleWorld::PlacedItem& item : map->items) {
        if (item.type != 81 && item.type != 169 && item.type != 170)
            continue;
        ++bodies[item.type];
        EXPECT_TRUE(inPlace(item.x, item.y));
        EXPECT_GT(item.z, map->waterHeight);
        EXPECT_EQ(inArea(40, item.x, item.y), item.type == 81);
    }
    for (int kind : {81, 169, 170})
        EXPECT_GE(bodies[kind], 3) << kind;
    // Areas 41 and 44 also hold a box in Rozezidad'o Rid.
    for (int area : {41, 44, 48})
        EXPECT_TRUE(std::any_of(world.areas.begin(), world.areas.end(), [&](const SampleWorld::Area& a) {
            return a.number == area && a.map == 14 &&
                   std::any_of(a.boxes.begin(), a.boxes.end(),
                               [&](const SampleWorld::AreaBox& box) { return inPlace(box.x0, box.y0); });
        })) << area;
}

TEST_F(RerovContent, TheItemsTheTalksMoveAreTypesAndTheMerchantListsListThem)
{
    for (int type : {908, 840, 5464, 5489, 5492, 5432, 5493})
        EXPECT_NE(world.findType(type), nullptr) << type;
    expectMerchantListsOfTypes(world, {208, 210, 212, 214, 216, 218, 221, 222, 225, 342, 343, 344, 418}, 1);
}

// Laszlo and Irina are single people beside Dureviriri, on dry ground and outside Irina's shop
// (area 48), so her talk there only invites the player character to it.
TEST_F(RerovContent, TheRomBaroAndHisDaughterStandByDureviririOutsideHerShop)
{
    ASSERT_TRUE(records.count(161));
    const SampleNpcs::Npc& dureviriri = *records.at(161);
    for (int npc : {7, 11}) {
        SCOPED_TRACE(npc);
        ASSERT_TRUE(records.count(npc));
        const SampleNpcs::Npc& record = *records.at(npc);
        EXPECT_EQ(record.map, 14);
        EXPECT_EQ(record.flags & NPCRecord::flagSharedRecord, 0u) << "one person, with a body of its own";
        EXPECT_GT(record.z, map->waterHeight);
        EXPECT_LT(std::hypot(record.x - dureviriri.x, record.y - dureviriri.y), 400.0);
        EXPECT_FALSE(inArea(48, record.x, record.y));
    }
}

// Laszlo's trigger 1 sends a timed hold to the one hidden camera point of its tag within the
// trigger's reach of him (a square of 1280 units), which has a viewing distance.
TEST_F(RerovContent, TheRomBarosVisionIsACameraPointWithinHisTriggersReach)
{
    constexpr int CameraPoint = 2218, SetTag = 17, SignalTagged = 1;
    const SampleNpcs::Npc& laszlo = *records.at(7);
    const SampleWorld::TriggerScript* vision = script(laszlo.triggers[1]);
    ASSERT_NE(vision, nullptr);
    int tag = -1, operand = 0;
    for (const std::array<int, 4>& command : vision->commands) {
        if (command[0] == SetTag)
            tag = command[3];
        if (command[0] == SignalTagged && command[2] == CameraPoint)
            operand = command[3];
    }
    ASSERT_GT(tag, 0);
    EXPECT_GT(operand & 0x7FF, 0) << "the camera holds for a time";
    int points = 0;
    for (const SampleWorld::PlacedItem& item : map->items) {
        if (item.type != CameraPoint || item.tag != tag)
            continue;
        ++points;
        EXPECT_LT(std::abs(item.x - laszlo.x), 1280);
        EXPECT_LT(std::abs(item.y - laszlo.y), 1280);
        EXPECT_TRUE(item.hidden);
        const auto distance = std::find_if(item.properties.begin(), item.properties.end(),
                                           [](const auto& property) { return property.first == 61; });
        ASSERT_NE(distance, item.properties.end());
        EXPECT_GT(distance->second & 0xFFFF, 0);
    }
    EXPECT_EQ(points, 1);
}

} // namespace
