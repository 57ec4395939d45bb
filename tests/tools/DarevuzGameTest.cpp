// Darevuz's gate in the game on the sample world: with the dragon's-head quest set and a head in
// the backpack, talking to Sgt. Lambert takes the head and opens the gate (states 8 to 14, his and
// Eris's triggers setting the marker flag); talking to Orrik starts his fight; the game is then
// saved and loaded, and the save holds the delivery (flag 101) and no head.
#include "core/CrashBox.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "shell/GameApp.h"
#include "shell/SaveGameManager.h"
#include "shell/ScriptTargets.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/LogLines.h"
#include "tests/tools/SampleGame.h"
#include "tools/JsonSource.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int HeadDelivered = 101;
constexpr int DragonHead = 5514;
constexpr int startX = 9800, startY = 9880;   // just south of Lambert (9800, 10000)

class DarevuzGame : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};

bool holdsHead()
{
    Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
    for (Item* item = avatar ? avatar->getFirstContent() : nullptr; item; item = item->getNextSibling())
        if (item->type() == DragonHead)
            return true;
    return false;
}

// The terrain height of the sample world's map 14 at (x, y); false when the world does not read.
bool groundOfMap14(int x, int y, int& ground)
{
    SampleWorld world;
    std::string error;
    if (!world.parseFile(SAMPLE_WORLD_SOURCE, error))
        return false;
    const auto map = std::find_if(world.maps.begin(), world.maps.end(), [](const SampleWorld::Map& m) { return m.number == 14; });
    if (map == world.maps.end())
        return false;
    ground = map->heightAt(x / 128.0, y / 128.0);
    return true;
}

TEST_F(DarevuzGame, TheHeadOpensTheGateOrrikFightsAndTheSaveKeepsTheDelivery)
{
    int ground = 0;
    ASSERT_TRUE(groundOfMap14(startX, startY, ground));
    const Vector3 start(startX, startY, static_cast<float>(ground));
    useScript("0 seen darevuz: at the gate\n"
              "0 flag 106 1\n"
              "0 give 5514\n"
              "0 use 67\n"
              "0 wait talk: SgtLambertConversationProcess state 14\n"
              "0 seen darevuz: the gate talk is over\n"
              "0 use 175\n");
    LogLines log;
    int phase = 0;
    bool savedWithoutHead = false, flagLoaded = false, headLoaded = true;
    testsupport::runGameFrames([&](int frame) {
        if (!ScriptTargets::playerInWorld())
            return frame < 3000;
        switch (phase) {
        case 0: {   // just south of Lambert, facing him; then the script goes on
            const Quaternion north(1.0f, 0.0f, 0.0f, 0.0f);
            gameApp->changeMap(14, nullptr, false, &start, &north, false);
            phase = 1;
            break;
        }
        case 1:
            logMessage("darevuz: at the gate");
            phase = 2;
            break;
        case 2:   // Lambert's talk has ended once it no longer holds the player character
            if (!log.seen("flag: 506 4 -> 3") || npcTable[0].activityType == NPCActivityManager::conversationHold)
                break;
            logMessage("darevuz: the gate talk is over");
            phase = 3;
            break;
        case 3:
            if (!log.seen("combat: NPC 175 targets NPC 0"))
                break;
            savedWithoutHead = !holdsHead() && GlobalFlags::get(HeadDelivered) != 0;
            SaveGameManager::requestQuickSave(0, 0x20);
            phase = 4;
            break;
        case 4:   // the save is written in the frame after the request; then the world is changed
            if (SaveGameManager::quickSavePending)
                break;
            GlobalFlags::set(HeadDelivered, 0);
            ScriptTargets::give(DragonHead, 1);
            SaveGameManager::requestQuickLoad(0, 0x20);
            phase = 5;
            break;
        default:
            if (SaveGameManager::loadPending)
                break;
            flagLoaded = GlobalFlags::get(HeadDelivered) != 0;
            headLoaded = holdsHead();
            return false;
        }
        return frame < 8000;
    }, 9000);
    const std::vector<std::string> lines = log.stop();
    std::string talk = "\nthe talk, flag and combat lines:\n";
    for (const std::string& line : lines)
        if (line.starts_with("talk:") || line.starts_with("flag:") || line.starts_with("combat:") ||
            line.starts_with("Q7_SCRIPT"))
            talk += line + "\n";
    std::size_t at = 0;
    for (const char* line : {"talk: SgtLambertConversationProcess state 1", "talk: SgtLambertConversationProcess state 6",
                             "talk: SgtLambertConversationProcess state 8", "flag: 101 0 -> 1",
                             "talk: SgtLambertConversationProcess state 21", "flag: 506 0 -> 4",
                             "talk: SgtLambertConversationProcess state 14", "flag: 506 4 -> 3",
                             "talk: ScaleguardOrrikConversationProcess state 1", "combat: NPC 175 targets NPC 0"}) {
        const auto found = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(),
                                        [&](const std::string& l) { return l.starts_with(line); });
        ASSERT_NE(found, lines.end()) << line << talk;
        at = static_cast<std::size_t>(found - lines.begin());
    }
    // Started by the gate, outside Eris's near circle, the avatar never sets off her approach greeting.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("talk: SirErisConversationProcess");
    })) << talk;
    EXPECT_TRUE(savedWithoutHead) << "the head was not taken before the save";
    EXPECT_TRUE(flagLoaded) << "flag 101 did not come back with the load";
    EXPECT_FALSE(headLoaded) << "the save holds a head";
}

// The gong by Zeroriri's lair: striking it runs its trigger, which starts her scene (entry 100):
// her greeting, her three lines and her choices; the second shown asks whether she works for the
// Usurper (state 14).
TEST(DarevuzLair, TheGongStartsZeroririsSceneAndHerChoicesShow)
{
    constexpr int x = 9800, y = 10650;
    int ground = 0;
    ASSERT_TRUE(groundOfMap14(x, y, ground));
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    testsupport::writeStartHere(game, 14, x, y, ground, 1200);
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions,
                                       "0 use 6482\n"
                                       "0 choose 2\n"
                                       "0 wait talk: ZeroririConversationProcess state 14\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    std::size_t at = 0;
    for (const char* line : {"talk: ZeroririConversationProcess state 100", "talk: ZeroririConversationProcess state 11",
                             "speech: Admirable, or amusing.", "talk: ZeroririConversationProcess state 14"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(log.find("no choice list was shown"), std::string::npos) << log;
}

// An approach watch in the game: started south of the NPC (beyond the far distance) facing north,
// the player character steps toward the NPC until the talk runs its approach entry (2), never its
// talk entry (1), and shows the greeting given. A flag given is set as the walk starts (Eris greets
// so only once the gate is open).
void walkUpTo(int npcX, int npcY, int startDistance, const std::string& talk, const std::string& greeting = {},
              int flag = 0)
{
    int ground = 0;
    ASSERT_TRUE(groundOfMap14(npcX, npcY - startDistance, ground));
    const Vector3 start(npcX, npcY - startDistance, static_cast<float>(ground));
    LogLines log;
    int phase = 0;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!controller)
            return frame < 3000;
        if (phase == 0) {
            if (!controller->isIdle())
                return true;
            const Quaternion north(1.0f, 0.0f, 0.0f, 0.0f);
            gameApp->changeMap(14, nullptr, false, &start, &north, false);
            if (flag)
                GlobalFlags::set(flag, 1);
            phase = 1;
        } else if (phase == 1) {
            if ((Vector3::fromPosition(avatar->getWorldPosition()) - start).length() < 64.0f && controller->isIdle())
                phase = 2;
        } else if (log.seen("talk: " + talk + " state 2") && (greeting.empty() || log.seen("speech: " + greeting))) {
            return false;
        } else {   // a step forward each frame, as a held key does
            controller->moveForward(-1, 0);
        }
        return frame < 5000;
    }, 6000);
    log.stop();
    EXPECT_TRUE(log.seen("talk: " + talk + " state 2"));
    if (!greeting.empty()) {
        EXPECT_TRUE(log.seen("speech: " + greeting));
    }
    EXPECT_FALSE(log.seen("talk: " + talk + " state 1")) << "the walk opened the talk";
}

TEST_F(DarevuzGame, WalkingUpToSirRobinRunsHisApproachGreeting)
{
    walkUpTo(11550, 10600, 400, "SirRobinConversationProcess");
}

TEST_F(DarevuzGame, WalkingUpToErisOnceTheGateIsOpenRunsHerGreeting)
{
    walkUpTo(9900, 10000, 200, "SirErisConversationProcess", "So this is the brave Avatar.", 179);
}

// The region's voiced lines: each speech sample voices the text entry of its number (translation n is
// entry n - 1), so a text added before them would hand their voices to other lines.
TEST(DarevuzVoices, EachSampleVoicesItsLine)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    std::ifstream in(SAMPLE_SOUNDS_SOURCE);
    const jsonsource::Json sounds = jsonsource::Json::parse(in);
    std::set<int> samples;
    for (const jsonsource::Json& sample : sounds.at("speech"))
        samples.insert(sample.at("number").get<int>());
    const struct {
        int number;
        const char* key;
    } voiced[] = {{115, "Old Jak : Training costs 2000 gold."}, {116, "Zeroriri : Come closer."}};
    for (const auto& v : voiced) {
        EXPECT_TRUE(samples.count(v.number)) << v.key;
        ASSERT_LE(v.number, static_cast<int>(texts.texts.size()));
        EXPECT_EQ(texts.texts[std::size_t(v.number - 1)].key, v.key);
    }
}

// The markers list: each trigger script a talk of this region fires sets marker flag 506 to the
// value listed, on the trigger of the NPC listed, and no two share a value.
TEST(DarevuzMarkers, EachFiredTriggerSetsItsOwnValue)
{
    std::ifstream in(SAMPLE_WORLD_SOURCE);
    const jsonsource::Json world = jsonsource::Json::parse(in);
    const jsonsource::Json& markers = world.at("markers");
    const int flag = markers.at("flag").get<int>();
    EXPECT_EQ(flag, 506);
    std::map<int, jsonsource::Json> scripts;
    for (const jsonsource::Json& script : world.at("triggerScripts"))
        scripts[script.at("id").get<int>()] = script.at("commands");
    std::map<int, jsonsource::Json> npcs;
    for (const jsonsource::Json& npc : world.at("npcs"))
        npcs[npc.at("number").get<int>()] = npc;
    std::set<int> values;
    for (const jsonsource::Json& entry : markers.at("values")) {
        const int script = entry.at("script").get<int>(), value = entry.at("value").get<int>();
        SCOPED_TRACE(script);
        EXPECT_TRUE(values.insert(value).second) << "value " << value << " twice";
        ASSERT_TRUE(scripts.count(script));
        EXPECT_EQ(scripts[script], jsonsource::Json::parse("[[13, 0, 0, " + std::to_string(flag + value * 512) + "]]"));
        const jsonsource::Json& npc = npcs.at(entry.at("npc").get<int>());
        EXPECT_EQ(npc.at("triggers").at(entry.at("trigger").get<std::size_t>()).get<int>(), script);
    }
    EXPECT_EQ(values.size(), 17u);
}

// The approach watches: the NPCs whose talks speak when the avatar comes near have a near and a far
// distance and stand beyond the far one from the start by the gate and from the sample's own start
// (the avatar's record), so starting a game fires no approach; no two near circles overlap, so one
// approach starts one talk. The rest of this region's NPCs end such a talk without a line and have
// none. Eris greets on approach once the gate is open; she stands by the start with Lambert, so her
// near circle is small.
TEST(DarevuzApproach, TheNpcsThatSpeakOnApproachWatchForIt)
{
    std::ifstream in(SAMPLE_WORLD_SOURCE);
    const jsonsource::Json world = jsonsource::Json::parse(in);
    std::map<int, jsonsource::Json> npcs;
    for (const jsonsource::Json& npc : world.at("npcs"))
        npcs[npc.at("number").get<int>()] = npc;
    const std::set<int> speakers = {63, 64, 143, 252, 250, 248, 306, 305, 175, 319, 99};
    const std::set<int> silent = {67, 180, 48, 333, 107, 54, 157, 176, 247, 249, 245, 121, 104};
    ASSERT_TRUE(npcs.count(0));
    const jsonsource::Json& avatar = npcs[0];
    ASSERT_EQ(avatar.at("map").get<int>(), 14);
    const std::pair<int, int> starts[] = {{startX, startY}, {avatar.at("x").get<int>(), avatar.at("y").get<int>()}};
    struct Watch {
        int npc, x, y, nearDistance;
    };
    std::vector<Watch> watches;
    for (const std::set<int>* group : {&speakers, &silent}) {
        for (int number : *group) {
            SCOPED_TRACE(number);
            ASSERT_TRUE(npcs.count(number));
            const jsonsource::Json& npc = npcs[number];
            if (group == &silent) {
                EXPECT_FALSE(npc.contains("nearTrigger") || npc.contains("farTrigger"));
                continue;
            }
            ASSERT_TRUE(npc.contains("nearTrigger") && npc.contains("farTrigger"));
            const int nearDistance = npc.at("nearTrigger").get<int>(), farDistance = npc.at("farTrigger").get<int>();
            const int x = npc.at("x").get<int>(), y = npc.at("y").get<int>();
            EXPECT_LT(nearDistance, farDistance);
            for (const auto& [sx, sy] : starts)
                EXPECT_GT(std::hypot(x - sx, y - sy), farDistance) << "from the start " << sx << " " << sy;
            watches.push_back({number, x, y, nearDistance});
        }
    }
    for (std::size_t a = 0; a < watches.size(); ++a)
        for (std::size_t b = a + 1; b < watches.size(); ++b)
            EXPECT_GE(std::hypot(watches[a].x - watches[b].x, watches[a].y - watches[b].y),
                      watches[a].nearDistance + watches[b].nearDistance)
                << watches[a].npc << " and " << watches[b].npc;
}

} // namespace
