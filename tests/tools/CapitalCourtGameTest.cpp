// Lord Harrowmere's court in the game: the capital's character file starts the avatar in the
// castle a few steps south of the ruler. Greeted before but undecided (flag 79), the avatar
// pledges and takes the map without instructions; the talk alone unlocks the world map, the
// backpack window then shows the map, and a saved game keeps the pledge for the ruler's next talk.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/CrashBox.h"
#include "npc/NPCDataManager.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/SampleWorldGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tests/tools/TalkGame.h"
#include "ui/InterfaceBar.h"
#include "world/Item.h"

namespace capitalcourtgametest {

using testsupport::skipLine;

constexpr int Ruler = 1;
constexpr int JournalType = 946;
constexpr int QuestReceived = 78;

// Flag 79 set, the ruler's talk opens as a return to the undecided avatar (state 16); the pledge
// is the first option shown and "no instructions" the second, so the map is offered and given
// (state 58). The script goes on once the talk's camera has given the view back.
std::string pledgeScript()
{
    return "0 flag 79 1\n0 use 1\n" + skipLine("I have no time for you") + skipLine("Have you changed") +
           "0 choose 1\n" + skipLine("Thank you, Avatar") + skipLine("Go first to the dungeon") +
           skipLine("Do you need detailed") + "0 choose 2\n" + skipLine("Take this map") +
           skipLine("Scornhold holds") + skipLine("Take any supplies") + skipLine("There is money") +
           skipLine("I will aid") + "0 wait talk: LordHarrowmereConversationProcess ended\n" +
           "0 seen camera: saved view released\n";
}

TEST(CapitalCourtGame, ThePledgeGivesTheMapAndItsJournalEntries)
{
    testsupport::TempDir game;
    std::string log;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // The staged sounds are empty: the bar's sounds are made into the copy.
    ASSERT_TRUE(testsupport::makeSampleSounds(game.path()));
    const std::string options = win::setProfileValue("", "Game", "Start", "sample-capital.ini");
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(),
                                       pledgeScript() + testsupport::keyPress(0x4D, 0x32) + "0 wait map: open\n0 quit\n", log),
              0)
        << log;
    EXPECT_TRUE(testsupport::loggedInOrder(log, {"talk: LordHarrowmereConversationProcess state 16",
                                                 "talk: LordHarrowmereConversationProcess state 8",
                                                 "talk: LordHarrowmereConversationProcess state 57",
                                                 "talk: LordHarrowmereConversationProcess state 58",
                                                 "flag: 78 0 -> 1", "talk: LordHarrowmereConversationProcess ended",
                                                 "map: open"}));
    EXPECT_EQ(testsupport::occurrences(log, "flag: 78 0 -> 1"), 1) << "the script never sets it";
    // The map handed over plays the bar's small item sound ("Interface Sounds" 17, "Interface - Get
    // Item (Small)" 34 in the sample sounds), not the sound of a new bar part.
    const std::size_t given = log.find("talk: LordHarrowmereConversationProcess state 58");
    const std::size_t sound = log.find("hud: sound ", given);
    ASSERT_NE(sound, std::string::npos) << log;
    EXPECT_EQ(log.substr(sound, log.find('\n', sound) - sound), "hud: sound 17 34") << log;
    // The talk's first camera keeps the player's view; as the talk ends the avatar control takes
    // its angles back, and the map key works once the returning camera has let the view go.
    EXPECT_TRUE(testsupport::loggedInOrder(log, {"camera: view saved at yaw ",
                                                 "camera: avatar control takes the saved view, yaw ",
                                                 "talk: LordHarrowmereConversationProcess ended",
                                                 "camera: saved view released", "map: open"}));
    const auto anglesAfter = [&log](const std::string& start) {
        const std::size_t at = log.find(start);
        return at == std::string::npos ? std::string() : log.substr(at + start.size(), log.find('\n', at) - at - start.size());
    };
    EXPECT_EQ(anglesAfter("camera: avatar control takes the saved view, yaw "), anglesAfter("camera: view saved at yaw "))
        << log;
    const std::string diary = testsupport::readWholeFile(game.file("savegame/diary.txt"));
    for (const char* entry : {"I am to go first to Scornhold", "Lord Harrowmere has given me a map",
                              "The castle's supplies and the bedroom upstairs"})
        EXPECT_NE(diary.find(entry), std::string::npos) << entry << "\n" << diary;
    EXPECT_EQ(diary.find("To reach Scornhold"), std::string::npos) << "no instructions were asked for";
}

// The map's picture in the backpack window, opened with the inventory key before the talk and again
// after the pledge: the window's map place shows the map only after it. The screenshots are 640 x
// 480 like the view, where the window stands at (-25, 5) and its map place at (113, 88).
TEST(CapitalCourtGame, AfterThePledgeTheBackpackWindowShowsTheMap)
{
    testsupport::TempDir game;
    std::string log;
    const std::string inventoryKey = testsupport::keyPress(0x49, 0x17);
    ASSERT_TRUE(testsupport::runTalkScript(game,
                                           "0 screenshot\n0 wait Screenshot q7-0\n" + inventoryKey +
                                               "0 screenshot\n0 wait Screenshot q7-1\n" + inventoryKey +
                                               pledgeScript() + inventoryKey +
                                               "0 screenshot\n0 wait Screenshot q7-2\n0 quit\n",
                                           log, "sample-capital.ini"));
    Picture before, after;
    ASSERT_TRUE(before.read(game.file("q7-1.tga")) && after.read(game.file("q7-2.tga"))) << log;
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);
    const auto sameIn = [&](int left, int top, int width, int height) {
        int same = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) {
                const auto p = before.at(x, y);
                const auto q = after.at(x, y);
                same += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 30 ? 1 : 0;
            }
        return static_cast<double>(same) / (width * height);
    };
    const int windowLeft = -25, windowTop = 5;
    const int mapLeft = windowLeft + 113, mapTop = windowTop + 88;
    EXPECT_LT(sameIn(mapLeft + 6, mapTop + 6, 48, 14), 0.2) << "the map's place did not change";
    EXPECT_GT(sameIn(windowLeft + 110, windowTop + 124, 100, 100), 0.9) << "the window's cells changed\n" << log;
    // The map's picture is sky blue; the empty place is the window's grey.
    const auto bluish = [](const std::array<int, 3>& c) { return c[2] - c[0] > 60; };
    EXPECT_TRUE(bluish(after.at(mapLeft + 30, mapTop + 13)));
    EXPECT_FALSE(bluish(before.at(mapLeft + 30, mapTop + 13)));
}

// The sample world and texts made fresh in this process's game folder, to load the pledge run's
// save in.
using CapitalCourtSave = SampleWorldTextsGame;

// Pledged, then saved from the journal's save pages once the talk is over; the saved game, loaded
// in this process, keeps flag 78 and the bar's map element, and using the ruler opens his talk as a
// later visit (state 15).
TEST_F(CapitalCourtSave, ThePledgeSurvivesASaveAndTheNextTalkIsALaterVisit)
{
    testsupport::TempDir played;
    std::string log;
    ASSERT_TRUE(testsupport::runTalkScript(played,
                                           "0 give " + std::to_string(JournalType) + "\n" + pledgeScript() +
                                               testsupport::ctrlKeyPress(0x53, 0x1F) +
                                               "0 wait book: section 6 spread 0\n" + testsupport::typedLine("pledged") +
                                               "0 wait book: closed\n0 quit\n",
                                           log, "sample-capital.ini"));
    ASSERT_NE(log.find("talk: LordHarrowmereConversationProcess state 58"), std::string::npos) << log;
    // The played game's folder, with its save and start.dat naming it, starts the game here.
    std::filesystem::copy(played.path(), game.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);

    std::mutex mutex;
    std::vector<std::string> lines;
    LogSink previous = setLogSink([&](const char* text) {
        std::lock_guard lock(mutex);
        lines.emplace_back(text);
    });
    const auto seen = [&](const char* start) {
        std::lock_guard lock(mutex);
        for (const std::string& line : lines)
            if (line.starts_with(start))
                return true;
        return false;
    };
    int questFlag = -1;
    bool mapOnBar = false;
    bool used = false;
    testsupport::runGameFrames(
        [&](int) {
            Item* ruler = npcData ? npcData->liveItem(Ruler) : nullptr;
            if (!ruler || !npcData->liveItem(0))
                return true;
            if (!used) {
                questFlag = GlobalFlags::get(QuestReceived);
                const GameViewGump* view = gameViewGump();
                mapOnBar = view && view->interfaceBar && view->interfaceBar->isAvailable(InterfaceBar::Map);
                gameViewWorld().useItem(ruler);
                used = true;
            }
            return !seen("talk: LordHarrowmereConversationProcess state 15");
        },
        6000);
    setLogSink(previous);
    EXPECT_EQ(questFlag, 1);
    EXPECT_TRUE(mapOnBar);
    EXPECT_TRUE(seen("talk: LordHarrowmereConversationProcess state 15"));
    EXPECT_FALSE(seen("talk: LordHarrowmereConversationProcess state 14"));
}

} // namespace capitalcourtgametest
