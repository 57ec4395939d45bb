// The test script's words and tools on the sample game: story flags, gifts, uses, waits for log
// lines and modifier keys reach the running game, and make-start-slot starts the next game on a
// destination marker.

#include "core/CrashBox.h"
#include "npc/NPCDataManager.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/ScriptTargets.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleTexts.h"
#include "ui/ConversationTextGump.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

constexpr int signType = 6410;      // reading it sets story flag 497
constexpr int jugType = 2060;
constexpr int loafType = 2063;

class ScriptWords : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};

// The lines the game logs while a test runs.
class LogLines {
public:
    LogLines()
    {
        previous_ = setLogSink([this](const char* text) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(text);
        });
    }
    ~LogLines() { setLogSink(std::move(previous_)); }

    // Where the line is among the lines logged, or -1.
    int find(const std::string& line)
    {
        std::lock_guard lock(mutex_);
        const auto at = std::find(lines_.begin(), lines_.end(), line);
        return at == lines_.end() ? -1 : static_cast<int>(at - lines_.begin());
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    LogSink previous_;
};

// Flags set, items given and used, a wait for the used sign's flag, and Ctrl+p (the sample key
// map's pitch lock; p alone pauses) pressed through the game window's queue.
TEST_F(ScriptWords, FlagsGiftsUsesWaitsAndCtrlKeysReachTheGame)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    testsupport::writeWholeFile(game_.file("default.kmp"), texts.keymapText());
    useScript("0 flag 700 3\n"
              "0 give 2060 3\n"
              "0 give 2063\n"
              "0 use 6410\n"
              "0 wait flag: 497 0 -> 1\n"
              "0 WM_KEYDOWN 0x11 0x001D0001\n"
              "0 WM_KEYDOWN 0x50 0x00190001\n"
              "0 WM_KEYUP 0x50 0xC0190001\n"
              "0 WM_KEYUP 0x11 0xC01D0001\n"
              "0 flag 701 1\n");
    LogLines log;
    int jugs = 0, loaves = 0, pitchLocked = -1, doneAt = 0;
    testsupport::runGameFrames([&](int frame) {
        if (GlobalFlags::get(701) == 0)
            return true;
        // A few frames for the keys to be served.
        if (!doneAt)
            doneAt = frame;
        if (frame < doneAt + 5)
            return true;
        if (Item* avatar = npcData ? npcData->liveItem(0) : nullptr)
            for (Item* content = avatar->getFirstContent(); content; content = content->getNextSibling()) {
                if (content->type() == jugType)
                    jugs += content->getProperty(ItemProperty::quantity);
                loaves += content->type() == loafType;
            }
        if (GameViewGump* view = gameViewGump())
            pitchLocked = view->pitchLocked;
        return false;
    }, 6000);
    EXPECT_GE(log.find("flag: 700 0 -> 3"), 0) << "the flag word did not set the flag";
    const int signRead = log.find("flag: 497 0 -> 1");
    EXPECT_GE(signRead, 0) << "using the sign did not run its trigger";
    EXPECT_GT(log.find("flag: 701 0 -> 1"), signRead) << "the script went on before the sign's flag";
    EXPECT_EQ(jugs, 3) << "the backpack does not hold the stack of three jugs";
    EXPECT_EQ(loaves, 1) << "the backpack does not hold the loaf";
    EXPECT_EQ(pitchLocked, 1) << "Ctrl+p did not lock the pitch";
}

// choose holds until a choice box is shown over the world, then picks its second option as key 2
// does; the script goes on only after the pick.
TEST_F(ScriptWords, ChooseWaitsForTheChoiceBoxAndPicksAnOption)
{
    useScript("0 choose 2\n"
              "0 flag 701 1\n");
    std::shared_ptr<GumpAnswer> answer;
    bool flagBeforeBox = false;
    int framesInWorld = 0;
    testsupport::runGameFrames([&](int) {
        if (!ScriptTargets::playerInWorld())
            return true;
        if (!answer) {
            // A while with no box first: the script holds.
            if (++framesInWorld < 60) {
                flagBeforeBox = flagBeforeBox || GlobalFlags::get(701) != 0;
                return true;
            }
            static const char* const choices[] = {"Yes.", "No.", "Perhaps."};
            auto* box = ItemAnchoredGump::open<ConversationTextGump>(gameApp->getAvatar(), "Well?", choices, 3,
                                                                     100000, 4);
            if (!box)
                return false;
            answer = box->answer();
            return true;
        }
        return GlobalFlags::get(701) == 0;
    }, 6000);
    EXPECT_FALSE(flagBeforeBox) << "the script went on before the box was shown";
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->closed);
    EXPECT_EQ(answer->choice, 1) << "choose 2 picks the second option from the top";
    EXPECT_EQ(GlobalFlags::get(701), 1);
}

// make-start-slot saves a game whose player character stands on the marker of the tag, and names
// its slot in start.dat: the next game starts there. Made again from that game, for another map,
// the saved game is read and left for the other map.
TEST_F(ScriptWords, MakeStartSlotStartsTheNextGameOnTheMarker)
{
    constexpr int map = 2, tag = 7004;
    constexpr float markerX = 3000.0f, markerY = 3000.0f;
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlot(game_.path(), 3, map, tag, output), 0) << output;
    EXPECT_TRUE(std::filesystem::exists(game_.file("savegame/q7game3.sav")));

    int startMap = -1;
    Vector3 at;
    testsupport::runGameFrames([&](int frame) {
        if (!ScriptTargets::playerInWorld())
            return frame < 3000;
        startMap = gameApp->currentMap ? gameApp->currentMap->number : -1;
        at = Vector3::fromPosition(gameApp->getAvatar()->getWorldPosition());
        return false;
    }, 3000);
    EXPECT_EQ(startMap, map);
    EXPECT_LT(std::hypot(at.x - markerX, at.y - markerY), 48.0f)
        << "the player character starts at " << at.x << ", " << at.y;

    EXPECT_EQ(testsupport::makeStartSlot(game_.path(), 4, 1, 7001, output), 0) << output;
    EXPECT_NE(output.find("slot 4 starts on map 1 at marker 7001"), std::string::npos) << output;
}


// make-start-slot plays on paced frames, so its slot is the same, byte for byte, on any machine and
// however busy it is: made alone, then twice at once (each with its own lock folder), the three
// slots are alike. The cellar's marker: the gazer, the daemon and the combat music are under way
// when it saves.
TEST_F(ScriptWords, MakeStartSlotSavesTheSameSlotOnEveryRun)
{
    struct Making {
        testsupport::TempDir game;
        testsupport::TempDir lock;
        std::string error;
        int exitCode = -1;
    };
    std::vector<std::unique_ptr<Making>> makings;
    for (int i = 0; i < 3; ++i) {
        makings.push_back(std::make_unique<Making>());
        ASSERT_TRUE(testsupport::copyStagedGame(makings.back()->game.path(), makings.back()->error))
            << makings.back()->error;
    }
    const auto make = [](Making& m) {
        const std::string command = "Q7_TEST_INSTANCE_DIR=\"" + m.lock.path() + "\" \"" + MAKE_START_SLOT + "\" \"" +
                                    m.game.path() + "\" 5 2 2043 >\"" + m.game.file("out.txt") + "\" 2>&1";
        const int status = std::system(command.c_str());
        m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    make(*makings[0]);
    std::thread beside([&] { make(*makings[2]); });
    make(*makings[1]);
    beside.join();
    std::vector<std::string> slots;
    for (const auto& m : makings) {
        ASSERT_EQ(m->exitCode, 0) << testsupport::readWholeFile(m->game.file("out.txt"));
        slots.push_back(testsupport::readWholeFile(m->game.file("savegame/q7game5.sav")));
        ASSERT_FALSE(slots.back().empty());
    }
    for (std::size_t i = 1; i < slots.size(); ++i) {
        std::size_t at = 0;
        while (at < slots[0].size() && at < slots[i].size() && slots[0][at] == slots[i][at])
            ++at;
        EXPECT_TRUE(slots[i] == slots[0]) << "slot " << i << " of " << slots[i].size() << " bytes differs from the first of "
                                          << slots[0].size() << " at byte " << at;
    }
}

} // namespace
