// The capital in the game. From the tavern character file in the impostor phase, Dara demands the
// tab, the avatar pays it from 100 gold and declines a drink; talked to again she asks for nothing
// and offers a drink, whose choice opens her menu as a book; started off to her side, she and the
// avatar turn to each other and play their talk idles. Cameron takes a lighthouse gem and his
// cutting brings his talk back with his advice. In the jail, Tyson warns the avatar off the bars and
// then talks. In-process, the player character walks into the tavern from the south until Angus
// remarks on his arrival, once.

#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "shell/GameApp.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/ApproachWalk.h"
#include "tests/support/TempDir.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tests/tools/TalkGame.h"
#include "platform/win/Profile.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

namespace {

using testsupport::skipLine;
using testsupport::skipSeenLine;

std::size_t occurrences(const std::string& log, const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// Her choices, top first: at the demand, refusing then paying (choose 2: pay); after the payment,
// no thanks then the menu (choose 1: no thanks); in the second talk, a drink then not now (choose
// 1: a drink, which opens the menu).
TEST(CapitalGame, DarasTabIsPaidOnceAndHerMenuOpensAfter)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(testsupport::runBookGameFrom(
        game, "sample-tavern.ini",
        "0 flag 2 1\n0 flag 12 1\n0 give 908 100\n0 use 101\n" + skipLine("You! You ran out") +
            skipLine("You owe me 75 gold") + "0 choose 2\n" + skipLine("Thank you. Can I get you") +
            "0 choose 1\n" + skipLine("You're welcome back") + "0 wait talk: DaraConversationProcess ended\n" +
            "0 use 101\n" + skipLine("Is there anything else") + "0 choose 1\n" +
            "0 wait book: section 0 spread 0\n0 screenshot\n0 wait Screenshot q7-0\n0 quit\n",
        log));
    EXPECT_TRUE(testsupport::walkedLinesHaveTexts(log));
    EXPECT_EQ(occurrences(log, "talk: DaraConversationProcess state 17"), 1u) << log;
    EXPECT_EQ(occurrences(log, "talk: DaraConversationProcess state 8"), 1u) << log;
    const std::size_t second = log.find("talk: DaraConversationProcess state 20");
    ASSERT_NE(second, std::string::npos) << log;
    for (const char* line : {"flag: 1023 0 -> 1", "talk: DaraConversationProcess state 24",
                             "talk: DaraConversationProcess state 23", "book: open", "book: section 0 spread 0",
                             "Screenshot q7-0"})
        EXPECT_NE(log.find(line, line[0] == 'f' ? 0 : second), std::string::npos) << line << "\n" << log;

    Picture page;
    ASSERT_TRUE(page.read(game.file("q7-0.tga"))) << log;
    for (const auto& [x, y] : {std::pair{page.width * 3 / 10, page.height / 2}, {page.width * 7 / 10, page.height / 2}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(testsupport::isParchment(page.at(x, y)));
    }
}

// Dara's demand at each screen size up to 1920 x 1080: the pointer rests on the first
// (longest) option, so it is drawn in the bold highlight font; the list stays inside the screen,
// its widest option inside the list, and the highlighted option ends before the list's right edge
// instead of being cut there. Each option starts with a small bullet.
TEST(CapitalGame, DarasChoiceListShowsEveryOptionWholeInsideTheScreen)
{
    struct Size {
        int width, height;
        // The default rasterizer's card has no resolution of 1920 x 1080; Direct3D 7 (2) takes any.
        const char* rasterizer;
    };
    // The offscreen display stands at 1024 x 768 unless the platform layer is given a larger one.
    setenv("Q7_HEADLESS_DISPLAY", "1920x1080", 1);
    struct DisplayReset {
        ~DisplayReset() { unsetenv("Q7_HEADLESS_DISPLAY"); }
    } displayReset;
    for (const Size& size : {Size{640, 480, nullptr}, Size{1024, 768, nullptr}, Size{1920, 1080, "2"}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        testsupport::TempDir game;
        std::string error;
        ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
        std::string options = win::setProfileValue("", "Game", "Start", "sample-tavern.ini");
        options = win::setProfileValue(options, "Game", "GameScreenWidth", std::to_string(size.width).c_str());
        options = win::setProfileValue(options, "Game", "GameScreenHeight", std::to_string(size.height).c_str());
        if (size.rasterizer)
            options = win::setProfileValue(options, "Game", "Game Rasterizer", size.rasterizer);
        std::string log;
        // The interface stands in 640 x 480, scaled to the screen; the list stands at its bottom,
        // 462 - its height: the pointer at (320, 440) there is on its top option.
        const float scaleX = size.width / 640.0f, scaleY = size.height / 480.0f;
        char pointer[64];
        std::snprintf(pointer, sizeof pointer, "0 WM_MOUSEMOVE 0 0x%08X\n",
                      unsigned(std::lround(440 * scaleY)) << 16 | unsigned(std::lround(320 * scaleX)));
        ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(),
                                           "0 flag 2 1\n0 flag 12 1\n0 give 908 100\n0 use 101\n" +
                                               skipLine("You! You ran out") + skipLine("You owe me 75 gold") +
                                               "0 wait talk: choice list\n" + pointer +
                                               "0 screenshot\n0 wait Screenshot q7-0\n0 quit\n",
                                           log),
                  0)
            << log;
        std::smatch place;
        ASSERT_TRUE(std::regex_search(log, place,
                                      std::regex(R"(talk: choice list (-?\d+) (-?\d+) (\d+) (\d+), widest option (\d+)\n)")))
            << log;
        const int x = std::stoi(place[1]), y = std::stoi(place[2]), w = std::stoi(place[3]), h = std::stoi(place[4]);
        EXPECT_LE(std::stoi(place[5]), w) << place.str();
        EXPECT_GE(x, 0) << place.str();
        EXPECT_GE(y, 0) << place.str();
        EXPECT_LE(x + w, size.width) << place.str();
        EXPECT_LE(y + h, size.height) << place.str();

        Picture shot;
        ASSERT_TRUE(shot.read(game.file("q7-0.tga"))) << log;
        ASSERT_EQ(shot.width, size.width);
        ASSERT_EQ(shot.height, size.height);
        // Glyph pixels are near-white or the highlight's yellow; the world behind is darker.
        const auto ink = [&shot](int px, int py) {
            const auto c = shot.at(px, py);
            return c[0] + c[1] + c[2] > 500;
        };
        // The top option's rows: the list's upper half.
        int rightmost = -1;
        int bulletTop = y + h, bulletBottom = -1, bulletLeft = x + w, bulletRight = -1;
        for (int row = y; row < y + h / 2; ++row) {
            for (int column = x; column < x + w; ++column) {
                if (!ink(column, row))
                    continue;
                rightmost = std::max(rightmost, column);
                if (column < x + std::lround(8 * scaleX)) {
                    bulletTop = std::min(bulletTop, row), bulletBottom = std::max(bulletBottom, row);
                    bulletLeft = std::min(bulletLeft, column), bulletRight = std::max(bulletRight, column);
                }
            }
        }
        ASSERT_GE(rightmost, 0) << "no option drawn";
        EXPECT_GT(rightmost, x + w / 2) << "the top option is the longest";
        EXPECT_LT(rightmost, x + w - 1) << "the highlighted option is cut at the list's right edge";
        ASSERT_GE(bulletBottom, 0) << "no bullet before the option";
        EXPECT_LE(bulletBottom - bulletTop + 1, std::lround(5 * scaleY)) << "a tall mark before the option, not a bullet";
        EXPECT_LE(bulletRight - bulletLeft + 1, std::lround(5 * scaleX)) << "a wide mark before the option, not a bullet";
    }
}

// From a start beside the tavern's, off the line between her and the player character, Dara turns
// to him for her lines and he turns to her for his replies; each line's speaker plays a talk idle
// (581 or 316), which the paid tab's talk shows for both. His turn starts when his first choices
// show and takes game time; the choice waits until he faces her, as a player reading them would.
void daraAndTheAvatarTalk(const char* frameMs)
{
    const testsupport::LongFrames frames(frameMs);
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // Dara stands at (13600, 12950); the tavern's start is 200 units south of her, facing her.
    std::string start = testsupport::readWholeFile(game.file("sample-tavern.ini"));
    start = win::setProfileValue(start, "Init", "X", "13480");
    start = win::setProfileValue(start, "Init", "Y", "12800");
    testsupport::writeWholeFile(game.file("sample-tavern-aside.ini"), start);
    const std::string options = win::setProfileValue("", "Game", "Start", "sample-tavern-aside.ini");
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(),
                                       "0 flag 2 1\n0 flag 12 1\n0 give 908 100\n0 use 101\n" +
                                           skipLine("You! You ran out") + skipLine("You owe me 75 gold") +
                                           "0 wait turn: NPC 0 done\n0 choose 2\n" +
                                           skipLine("Thank you. Can I get you") + "0 choose 1\n" +
                                           skipLine("You're welcome back") +
                                           "0 wait talk: DaraConversationProcess ended\n0 quit\n",
                                       log),
              0)
        << log;
    ASSERT_NE(log.find("talk: DaraConversationProcess state 8"), std::string::npos) << log;
    EXPECT_TRUE(testsupport::loggedInOrder(
        log, {"talk: NPC 101 faces NPC 0", "speech: You! You ran out", "talk: NPC 0 faces NPC 101",
              "talk: DaraConversationProcess state 8"}));
    // Turned the right way, neither needs to turn again for the later lines.
    EXPECT_EQ(occurrences(log, "talk: NPC 101 faces NPC 0"), 1u) << log;
    EXPECT_EQ(occurrences(log, "talk: NPC 0 faces NPC 101"), 1u) << log;
    for (const char* npc : {"101", "0"}) {
        SCOPED_TRACE(npc);
        EXPECT_TRUE(std::regex_search(log, std::regex(std::string("talk: gesture (581|316) by NPC ") + npc + "\n")))
            << log;
    }
}

TEST(CapitalGame, DaraAndTheAvatarTurnToEachOtherAndGestureWhileTheyTalk)
{
    daraAndTheAvatarTalk(nullptr);
}

// The same with frames of 400 ms: turns and talk idles passed in few frames still come in order.
TEST(CapitalGame, DaraAndTheAvatarTurnAndGestureWithLongFrames)
{
    daraAndTheAvatarTalk("400");
}

// With a ruby in the pack his choices are the cutting and farewell (choose 1: the cutting); his
// trigger 1 starts the timer beside him, which brings his talk back at entry 101.
TEST(CapitalGame, CameronsCuttingBringsHisAdviceBack)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(testsupport::runBookGameFrom(
        game, "sample-tavern.ini",
        "0 give 5223\n0 use 24\n" + skipLine("Welcome, traveller") + skipLine("I am Cameron") +
            skipLine("I can cut gems") + "0 choose 1\n" + skipLine("These are the magic gems") +
            skipLine("I will polish them") + "0 wait talk: CameronConversationProcess state 101\n" +
            skipSeenLine("The gems must be placed") + skipLine("The keeper of the lighthouse") +
            skipLine("Thank you, Cameron") + skipLine("Farewell") +
            "0 wait talk: CameronConversationProcess ended\n0 quit\n",
        log));
    std::size_t at = 0;
    for (const char* line : {"talk: CameronConversationProcess state 6", "flag: 362 0 -> 1",
                             "talk: CameronConversationProcess state 8", "talk: CameronConversationProcess state 101",
                             "flag: 558 0 -> 1"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

// From the jail's start the nearest bars are the first cell's: handling them brings Tyson's first
// warning (his entry 100). Talked to after, he asks what brings the avatar (choose 1: his name, then
// choose 2: going), and he is met.
TEST(CapitalGame, TysonWarnsOffTheBarsThenTalks)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(testsupport::runTalkScript(
        game,
        "0 use 6660\n0 wait talk: TysonConversationProcess state 100\n" + skipSeenLine("I told you not to do that") +
            "0 wait talk: TysonConversationProcess ended\n0 use 256\n" + skipLine("I know you. What brings you") +
            "0 choose 1\n" + skipLine("The name's Tyson") + "0 choose 2\n" + skipLine("I don't blame you") +
            "0 wait talk: TysonConversationProcess ended\n0 quit\n",
        log, "sample-jail.ini"));
    EXPECT_TRUE(testsupport::loggedInOrder(
        log, {"talk: TysonConversationProcess state 100", "speech: I told you not to do that",
              "talk: TysonConversationProcess state 8", "talk: TysonConversationProcess state 5", "flag: 250 0 -> 1",
              "talk: TysonConversationProcess state 6", "speech: I don't blame you"}));
    EXPECT_EQ(occurrences(log, "talk: TysonConversationProcess state 100"), 1u) << log;
    EXPECT_EQ(occurrences(log, "flag: 251 0 -> 1"), 0u) << "one warning locks nobody up\n" << log;
}

class TavernApproach : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};

// Angus stands at (13900, 13250) with a near range of 300 and a far range of 500; the walk starts
// 650 units south of him, facing north, and goes on a while after his remark.
TEST_F(TavernApproach, AngussRemarkShowsOnceOnTheWayIn)
{
    constexpr int startX = 13900, startY = 12600;
    constexpr int stepsAfter = 60;
    Vector3 start;
    ASSERT_TRUE(testsupport::stageWalkOnMap14(game_, startX, startY, start));
    testsupport::KeptLog log;
    testsupport::WalkStart walkStart(start);
    int phase = 0, after = 0;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!controller)
            return frame < 3000;
        switch (phase) {
        case 0:
            if (walkStart.reached(*avatar, *controller))
                phase = 2;
            break;
        case 2:   // a step forward each frame, as a held key does, until he speaks
            controller->moveForward(-1, 0);
            if (log.count("speech: Another poor soul") > 0)
                phase = 3;
            break;
        default:   // a few steps more inside his near range
            controller->moveForward(-1, 0);
            if (++after >= stepsAfter)
                return false;
        }
        return frame < 5000;
    }, 6000);
    const std::string talk = log.talk();
    EXPECT_EQ(log.count("speech: Another poor soul"), 1) << talk;
    EXPECT_EQ(log.count("talk: AngusConversationProcess state 2"), 1) << talk;
    EXPECT_EQ(log.count("flag: 73 0 -> 1"), 1) << talk;
    EXPECT_EQ(log.count("talk: AngusConversationProcess state 4"), 0) << "the walk opened his talk" << talk;
}

} // namespace
