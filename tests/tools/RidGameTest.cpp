// Rozezidad'o Rid in the sample world: its people stand on dry ground in their corner of map 14 with
// the group records' members, the items and merchant lists their talks move, the areas their talks
// test, the triggers they fire and the posts and the timer that start their talks from the world;
// in the game, Keagan sells the map for adventurers after giving the way to New Dizirura.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/SampleWorldContent.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tests/tools/TalkGame.h"
#include "tools/SampleWorld.h"

namespace {

using testsupport::runTalkScript;
using testsupport::skipLine;

constexpr int PlayTalk = 48;
constexpr int Timer = 1094;
constexpr int RidRingBrawler = 137;

bool inRid(int x, int y)
{
    return x >= 5500 && x <= 9500 && y >= 1000 && y <= 4000;
}

class RidContent : public SampleWorldContent {
protected:
    void SetUp() override
    {
        SampleWorldContent::SetUp();
        records = recordsByNumber();
    }
    std::map<int, const SampleNpcs::Npc*> records;
};

TEST_F(RidContent, ThePeopleStandOnDryGroundWithSeveralPiratesOfEachRecord)
{
    for (int npc : {335, 336, 337, 338, 339, 340, 341, 342, 343, 344, 345, 346, 347, 348, 349, 350, 351, 156, 189,
                    167, 168}) {
        SCOPED_TRACE(npc);
        ASSERT_TRUE(records.count(npc));
        const SampleNpcs::Npc& record = *records.at(npc);
        EXPECT_EQ(record.map, 14);
        EXPECT_TRUE(inRid(record.x, record.y));
        EXPECT_GT(record.z, map->waterHeight);
        EXPECT_NE(world.findType(npc), nullptr);
    }
    for (int group : {167, 168}) {
        const auto members = std::count_if(map->items.begin(), map->items.end(), [&](const SampleWorld::PlacedItem& i) {
            return i.type == group && inRid(i.x, i.y);
        });
        EXPECT_GE(members, 2) << "members of " << group << " beside its record's own body";
    }
    // Keagan and Omar carry gold, so what they are paid joins a stack.
    for (int npc : {343, 350}) {
        const auto& carried = records.at(npc)->carried;
        EXPECT_TRUE(std::any_of(carried.begin(), carried.end(), [](const auto& c) { return c.type == 908; })) << npc;
    }
}

TEST_F(RidContent, TheItemsMovedAreCarriableAndTheMerchantListsListKnownGoods)
{
    for (int type : {5346, 5599, 5600, 5507, 5601, 5602, 5488}) {
        const SampleWorld::ItemType* record = world.findType(type);
        ASSERT_NE(record, nullptr) << type;
        EXPECT_GT(record->volume, 0) << type;
    }
    for (int list : {162, 175, 176, 425, 428}) {
        SCOPED_TRACE(testing::Message() << "merchant list " << list);
        std::vector<int> goods;
        ASSERT_TRUE(merchantGoods(list, goods));
        EXPECT_FALSE(goods.empty());
        for (int type : goods)
            EXPECT_NE(world.findType(type), nullptr) << type;
    }
}

// Jade stands in her place (area 41); the cell (area 44) is on the same map; Phineus's bout and
// loss and Jade's paid time are trigger scripts; the bout's script sends the ring brawler (NPC 137,
// a brawler standing by the ring) at the avatar and starts the ring's timer, whose script reports
// the bout's end from the fighters' hit points (the posts that start the world's talks are checked
// with the others').
TEST_F(RidContent, AreasTriggersAndTheRingsTimer)
{
    auto areaHolds = [&](int number, int x, int y) {
        for (const SampleWorld::Area& area : world.areas)
            if (area.number == number && area.map == 14)
                for (const SampleWorld::AreaBox& box : area.boxes)
                    if (x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1)
                        return true;
        return false;
    };
    EXPECT_TRUE(areaHolds(41, records.at(189)->x, records.at(189)->y));
    EXPECT_FALSE(areaHolds(44, records.at(336)->x, records.at(336)->y)) << "Montego starts at the auction";
    EXPECT_TRUE(std::any_of(world.areas.begin(), world.areas.end(),
                            [](const SampleWorld::Area& a) { return a.number == 44 && a.map == 14; }));

    EXPECT_EQ(records.at(344)->triggers, (std::array<int, 4>{0, 340, 0, 342}));
    EXPECT_EQ(records.at(189)->triggers, (std::array<int, 4>{0, 0, 343, 0}));
    const SampleWorld::TriggerScript* bout = script(340);
    ASSERT_NE(bout, nullptr);
    const auto commanded = [](const SampleWorld::TriggerScript& s, std::array<int, 4> command) {
        return std::find(s.commands.begin(), s.commands.end(), command) != s.commands.end();
    };
    EXPECT_TRUE(commanded(*bout, {17, 0, 0, 340}));
    EXPECT_TRUE(commanded(*bout, {85, 0, RidRingBrawler, 0})) << "the brawler is made the avatar's foe";
    ASSERT_TRUE(records.count(RidRingBrawler));
    EXPECT_EQ(records.at(RidRingBrawler)->creatureType, 49);
    EXPECT_TRUE(inRid(records.at(RidRingBrawler)->x, records.at(RidRingBrawler)->y));
    const auto timer = std::find_if(map->items.begin(), map->items.end(),
                                    [](const SampleWorld::PlacedItem& i) { return i.type == Timer && i.tag == 340; });
    ASSERT_NE(timer, map->items.end());
    const SampleWorld::TriggerScript* report = script(timer->triggers[0]);
    ASSERT_NE(report, nullptr);
    // The brawler below 30 hit points is beaten, the avatar below 20 has lost; each outcome starts
    // Phineus's talk at its entry.
    EXPECT_TRUE(commanded(*report, {90, 0, RidRingBrawler, 0x1000 | 30 | 1 << 13}));
    EXPECT_TRUE(commanded(*report, {90, 0, 0, 0x1000 | 20 | 2 << 13}));
    for (int entry : {101, 102, 103, 104})
        EXPECT_TRUE(commanded(*report, {PlayTalk, 0, 344, entry})) << entry;
    const SampleWorld::TriggerScript* lost = script(342);
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(commanded(*lost, {93, 0, RidRingBrawler, 1})) << "a lost bout makes the brawler stand down";
}

} // namespace

// Asked the way to New Dizirura (flag 386) and given 100 gold, Keagan's first box holds the way on
// top (choose 1): his directions write two journal entries; the map for adventurers is then on top
// (choose 1) and bought (choose 1): the log shows states 28 and 18 and the diary his entries; a
// screenshot is taken while his first box is shown.
TEST(RidGame, KeaganGivesTheWayAndSellsTheMapForAdventurers)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 give 908 100\n0 flag 386 1\n0 use 343\n" + skipLine("Have you come to buy a map") +
                                  "0 wait choices:\n0 screenshot\n0 wait Screenshot q7-0\n0 choose 1\n" +
                                  skipLine("New Dizirura lies east") + skipLine("It has no docks") +
                                  skipLine("The only way is the tunnel") + skipLine("The tunnel is by the lighthouse") +
                                  "0 wait choices:\n0 choose 1\n" + skipLine("It is a treasure map") +
                                  skipLine("I cannot vouch") + skipLine("Are you interested") +
                                  "0 wait choices:\n0 choose 1\n" + skipLine("Outstanding") + skipLine("Thank you") +
                                  "0 wait choices:\n0 quit\n",
                              log, "sample-rid.ini"));
    EXPECT_TRUE(testsupport::loggedInOrder(
        log, {"talk: KeaganConversationProcess state 10", "choices: 4", "Screenshot q7-0",
              "talk: KeaganConversationProcess state 28", "talk: KeaganConversationProcess state 11",
              "talk: KeaganConversationProcess state 5", "talk: KeaganConversationProcess state 18"}));
    const std::string diary = testsupport::readWholeFile(game.file("savegame/diary.txt"));
    EXPECT_NE(diary.find("New Dizirura lies to the southeast"), std::string::npos) << diary;
    EXPECT_NE(diary.find("Keagan gave me directions"), std::string::npos) << diary;
    Picture shot;
    ASSERT_TRUE(shot.read(game.file("q7-0.tga"))) << log;
    EXPECT_GT(shot.width, 0);
}

// From the Rid file alone: Keagan's map for adventurers (his second topic, bought with the top
// answer) takes 50 of its gold.
TEST(RidGame, TheRidFilesGoldBuysTheTreasureMap)
{
    testsupport::TempDir game;
    std::string log, error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    const std::string options = win::setProfileValue("", "Game", "Start", "sample-rid.ini");
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(),
                                       "0 use 343\n" + testsupport::chooseWhenShown({2, 1}) +
                                           "0 wait talk: item 5599 1\n0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_TRUE(testsupport::loggedInOrder(log, {"talk: KeaganConversationProcess state 18", "talk: item 908 -50",
                                                 "talk: item 5599 1"}));
}
