// The fighting ring of Rozezidad'o Rid in the game run in this process, from the Rid character file
// (350 gold, dexterity level 1, no fist training) and a short sword picked up: the avatar pays
// Phineus 300 for the first bout; the price leaves once, the interface bar's controls go off and the
// gear and the 50 gold left are kept by NPC 9 (effect 12), and the ring brawler (NPC 137) comes for
// the avatar. Fists drawn, the player's blows beat him; only then does the ring's timer report the
// win (entry 101), which gives the gear and the 50 gold back, raises the fist level to 1, puts the
// bar's four controls on and marks the first win. A screenshot is taken while the gear is kept. A
// talk with Phineus during the bout loses it instead.

#include "core/CrashBox.h"
#include "npc/AvatarCombatant.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinTypes.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameViewGump.h"
#include "shell/ScriptTargets.h"
#include "talk/GlobalFlags.h"
#include "talk/ScriptServices.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/LogLines.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tests/tools/TalkGame.h"
#include "ui/InterfaceBar.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace ridringgametest {

constexpr int Keeper = 9;
constexpr int Brawler = 137;
constexpr int Gold = 908;
constexpr int ShortSword = 1042;
constexpr int GearKept = 378;
constexpr int BoutRunning = 768;
constexpr int FirstWin = 160;
constexpr int StoryStep = 508;
constexpr int BoutLostStep = 62;
constexpr int BarControls[] = {5, 6, 7, 10};
constexpr const char* BrawlerSwings = "creature: BrawlerCombatant NPC 137 state 0 -> 3";
// Frames after which a blow the game never answered (a click lost to a load) is tried again.
constexpr int UnansweredBlowFrames = 200;

class RidRingGame : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};

// Whether the item holds an item of the type, anywhere inside it.
bool ridRingHolds(const Item* container, int type)
{
    for (const Item* item = container ? container->getFirstContent() : nullptr; item; item = item->getNextSibling())
        if (item->type() == type || ridRingHolds(item, type))
            return true;
    return false;
}

// How many of the bar's four controls are available; -1 without a bar.
int ridRingControlsOn()
{
    GameViewGump* view = gameViewGump();
    InterfaceBar* bar = view ? view->interfaceBar : nullptr;
    if (!bar)
        return -1;
    return static_cast<int>(std::count_if(std::begin(BarControls), std::end(BarControls),
                                          [bar](int n) { return bar->isAvailable(n); }));
}

// A left click at the middle of the screen: with the fists drawn, a blow.
void ridRingPunch()
{
    const win::LPARAM middle = win::MAKELPARAM(320, 240);
    win::postMessage(gameApp->getWindow(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, middle);
    win::postMessage(gameApp->getWindow(), win::WM_LBUTTONUP, 0, middle);
}

struct RidRingSeen {
    int controls = -1;
    int gold = -1;
    bool avatarHasGear = false;
    bool keeperHasGear = false;
    int fist = -1;
};

RidRingSeen ridRingLook()
{
    RidRingSeen s;
    s.controls = ridRingControlsOn();
    s.gold = ScriptServices::countItem(getNpcRecord(0), Gold);
    s.avatarHasGear = ridRingHolds(npcData ? npcData->liveItem(0) : nullptr, ShortSword);
    const NPCRecord* keeper = getNpcRecord(Keeper);
    s.keeperHasGear = ridRingHolds(keeper ? keeper->getItem() : nullptr, ShortSword);
    s.fist = ScriptServices::getFistLevel();
    return s;
}

std::size_t ridRingCount(const std::vector<std::string>& lines, const std::string& start)
{
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }));
}

std::size_t ridRingFirst(const std::vector<std::string>& lines, const std::string& start)
{
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
    return static_cast<std::size_t>(at - lines.begin());
}

// The talk, gold, flag and fight lines of the log, for a failure's message.
std::string ridRingTalk(const std::vector<std::string>& lines)
{
    std::string talk = "\nthe talk and fight lines:\n";
    for (const std::string& line : lines)
        for (const char* start : {"talk: Phineus", "talk: item", "flag:", "Q7_SCRIPT", "combat:", "damage:", "speech:"})
            if (line.starts_with(start))
                talk += line;
    return talk;
}

// Phases 0 and 1 of a bout's frame script: the sword picked up (phase 0, logs "ring: before"), then the
// bout paid and started with its talk over (phase 1, logs "ring: gear kept"); phase 2 follows.
void ridRingPayStep(int& phase, LogLines& log, RidRingSeen& before, RidRingSeen& kept)
{
    if (phase == 0 && ridRingHolds(npcData ? npcData->liveItem(0) : nullptr, ShortSword)) {
        before = ridRingLook();
        logMessage("ring: before");
        phase = 1;
    } else if (phase == 1 && GlobalFlags::get(GearKept) && log.seen("talk: PhineusConversationProcess ended")) {
        kept = ridRingLook();
        logMessage("ring: gear kept");
        phase = 2;
    }
}

// The script that picks up the sword, pays Phineus for the first bout and waits until the gear is kept.
// Phineus's first offer has "what do I have to do" second; then the bout is on top of each box.
std::string ridRingPaidBout()
{
    using testsupport::skipLine;
    return "0 give 1042\n0 seen ring: before\n0 use 344\n" + skipLine("You look like a hale lad") +
           "0 wait choices:\n0 choose 2\n" + skipLine("300 gold to enter") + skipLine("Stop after one fight") +
           "0 wait choices:\n0 choose 1\n" + skipLine("The price is 300 gold") + "0 wait choices:\n0 choose 1\n" +
           skipLine("Are you ready") + skipLine("I am.") + skipLine("Bare hands only") +
           "0 wait choices:\n0 choose 1\n" + skipLine("Ladies and gentlemen") + skipLine("Good luck") +
           "0 seen ring: gear kept\n";
}

TEST_F(RidRingGame, FromTheRidFileABoutIsPaidOnceFoughtAndWonOnlyWhenTheBrawlerIsBeaten)
{
    using testsupport::skipLine;
    using testsupport::skipSeenLine;
    std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "sample-rid.ini");
    // The win's box has "stop while ahead" second.
    useScript(ridRingPaidBout() +
              "0 seen camera: saved view released\n0 screenshot\n0 wait Screenshot q7-0\n" +
              testsupport::keyPress(0x46, 0x21) + "0 wait combat: avatar weapon drawn\n" +
              "0 seen talk: PhineusConversationProcess state 101\n" + skipSeenLine("A fine bout") +
              skipSeenLine("The fights get tougher") + "0 wait choices:\n0 choose 2\n");
    LogLines log;
    int phase = 0;
    int blows = 0;
    int lastBlowFrame = 0;
    RidRingSeen before, kept, after;
    int brawlerHitPoints = -1;
    testsupport::runGameFrames([&](int frame) {
        if (!ScriptTargets::playerInWorld())
            return frame < 3000;
        switch (phase) {
        case 0:
        case 1:
            ridRingPayStep(phase, log, before, kept);
            break;
        case 2: {   // fists drawn: a blow once the one before was answered, until a win is reported
            if (GlobalFlags::get(FirstWin) || log.seen("talk: PhineusConversationProcess state 101")) {
                phase = 3;
                break;
            }
            if (!log.seen("combat: avatar weapon drawn"))
                break;
            // A click while a blow still plays queues a blow that the button's release drops again: the
            // next click waits for the player character to be free.
            const int answered = static_cast<int>(log.count("avatar: attack "));
            const AvatarCombatant* avatar = avatarCombatant();
            if ((answered >= blows && avatar && avatar->isFree()) || frame - lastBlowFrame > UnansweredBlowFrames) {
                ridRingPunch();
                blows = answered + 1;
                lastBlowFrame = frame;
            }
            break;
        }
        default:   // the win reported and settled
            if (!log.seen("talk: PhineusConversationProcess state 11") || GlobalFlags::get(GearKept))
                break;
            after = ridRingLook();
            if (const NPCRecord* brawler = getNpcRecord(Brawler))
                brawlerHitPoints = brawler->hitPoints;
            return false;
        }
        return frame < 40000;
    }, 48000);
    const std::vector<std::string> lines = log.stop();
    const std::string talk = ridRingTalk(lines);
    ASSERT_GE(phase, 3) << talk;
    ASSERT_EQ(brawlerHitPoints >= 0, true) << "the win was not settled" << talk;

    EXPECT_EQ(before.gold, 350) << "the Rid file's gold";
    EXPECT_GT(before.controls, 0);
    EXPECT_TRUE(before.avatarHasGear);
    EXPECT_EQ(before.fist, 0);

    EXPECT_EQ(kept.gold, 0) << "the 50 left are kept with the gear" << talk;
    EXPECT_EQ(kept.controls, 0) << talk;
    EXPECT_FALSE(kept.avatarHasGear);
    EXPECT_TRUE(kept.keeperHasGear) << "NPC 9 keeps the gear";
    EXPECT_EQ(ridRingCount(lines, "talk: item 908 -300"), 1u) << "the price is taken once" << talk;

    // The brawler took up the fight after the bout began and was struck before the win was reported.
    const std::size_t begun = ridRingFirst(lines, "talk: PhineusConversationProcess state 29");
    const std::size_t won = ridRingFirst(lines, "talk: PhineusConversationProcess state 101");
    ASSERT_LT(won, lines.size()) << talk;
    EXPECT_LT(begun, ridRingFirst(lines, "combat: NPC 137 targets NPC 0")) << talk;
    int struckBeforeWin = 0;
    for (std::size_t i = begun; i < won; ++i) {
        int amount = 0;
        if (std::sscanf(lines[i].c_str(), "damage: NPC 137 by 0 %d", &amount) == 1)
            struckBeforeWin += amount;
    }
    EXPECT_GT(struckBeforeWin, 30) << "the win came before the brawler was beaten" << talk;
    EXPECT_GT(brawlerHitPoints, 0) << "the beaten brawler yields, he is not killed";

    EXPECT_EQ(after.gold, 50) << talk;
    EXPECT_EQ(after.controls, 4) << "the gear given back puts all four controls on" << talk;
    EXPECT_TRUE(after.avatarHasGear);
    EXPECT_FALSE(after.keeperHasGear);
    EXPECT_EQ(after.fist, 1);
    EXPECT_EQ(GlobalFlags::get(FirstWin), 1) << "the first win";
    EXPECT_EQ(GlobalFlags::get(BoutRunning), 0) << "the bout is settled";

    Picture keptShot;
    EXPECT_TRUE(keptShot.read(game_.file("q7-0.tga")));
}

// A bout given up: the player talks to Phineus again once the brawler has swung at him. The talk counts
// it as lost: the 300 stay with the ring, the gear and the 50 come back, the brawler makes peace, no
// win is marked and the fist level stays; "no, I've had enough" ends the talk.
TEST_F(RidRingGame, ATalkWithPhineusDuringTheBoutLosesItAndTheRingKeepsThePrice)
{
    using testsupport::skipLine;
    using testsupport::skipSeenLine;
    std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "sample-rid.ini");
    // The loss's box has "another go" on top and "I've had enough" second.
    useScript(ridRingPaidBout() + "0 seen " + BrawlerSwings + "\n0 use 344\n" +
              "0 wait talk: PhineusConversationProcess state 26\n" + skipSeenLine("Better luck next time") +
              "0 wait choices:\n0 choose 2\n" + skipLine("Come back any time and try again"));
    LogLines log;
    int phase = 0;
    RidRingSeen before, kept, after;
    bool brawlerAtPeace = false;
    testsupport::runGameFrames([&](int frame) {
        if (!ScriptTargets::playerInWorld())
            return frame < 3000;
        switch (phase) {
        case 0:
        case 1:
            ridRingPayStep(phase, log, before, kept);
            break;
        default:   // the second talk over
            if (log.count("talk: PhineusConversationProcess ended") < 2)
                break;
            after = ridRingLook();
            if (const NPCRecord* brawler = getNpcRecord(Brawler))
                brawlerAtPeace = (brawler->stateFlags & NPCStateFlag::Passive) != 0;
            phase = 3;
            return false;
        }
        return frame < 40000;
    }, 48000);
    const std::vector<std::string> lines = log.stop();
    const std::string talk = ridRingTalk(lines);
    ASSERT_EQ(phase, 3) << talk;

    EXPECT_EQ(kept.gold, 0) << talk;
    EXPECT_FALSE(kept.avatarHasGear);
    // The bout on, then the loss and its lines, in this order.
    std::size_t previous = 0;
    for (const char* line : {"combat: NPC 137 targets NPC 0", BrawlerSwings, "talk: PhineusConversationProcess state 26",
                             "speech: Better luck next time. Another try?", "speech: Come back any time and try again."}) {
        const std::size_t at = ridRingFirst(lines, line);
        EXPECT_LT(at, lines.size()) << line << talk;
        EXPECT_LE(previous, at) << line << talk;
        previous = at;
    }
    for (const char* win : {"state 101", "state 102", "state 103"})
        EXPECT_EQ(ridRingFirst(lines, std::string("talk: PhineusConversationProcess ") + win), lines.size()) << talk;

    EXPECT_EQ(ridRingCount(lines, "talk: item 908 -300"), 1u) << talk;
    EXPECT_EQ(after.gold, before.gold - 300) << "the ring keeps the price; the 50 kept come back" << talk;
    EXPECT_TRUE(after.avatarHasGear);
    EXPECT_FALSE(after.keeperHasGear);
    EXPECT_EQ(after.controls, 4) << talk;
    EXPECT_EQ(after.fist, before.fist) << "a lost bout teaches nothing";
    EXPECT_EQ(GlobalFlags::get(FirstWin), 0);
    EXPECT_EQ(GlobalFlags::get(BoutRunning), 0) << "the bout is settled";
    EXPECT_EQ(GlobalFlags::get(StoryStep), BoutLostStep) << "Phineus's trigger 3 ended the bout" << talk;
    EXPECT_TRUE(brawlerAtPeace) << "the brawler makes peace";
}

} // namespace ridringgametest
