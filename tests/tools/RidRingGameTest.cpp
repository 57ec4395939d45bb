// The fighting ring of Rozezidad'o Rid in the game run in this process, from the Rid character file
// (350 gold, dexterity level 1, no fist training) and a short sword picked up: the avatar pays
// Phineus 300 for the first bout; the price leaves once, the interface bar's controls go off and the
// gear and the 50 gold left are kept by NPC 9 (effect 12), and the ring brawler (NPC 137) comes for
// the avatar. Fists drawn, the player's blows beat him; only then does the ring's timer report the
// win (entry 101), which gives the gear and the 50 gold back, raises the fist level to 1, puts the
// bar's four controls on and marks the first win. A screenshot is taken while the gear is kept.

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
constexpr int BarControls[] = {5, 6, 7, 10};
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

TEST_F(RidRingGame, FromTheRidFileABoutIsPaidOnceFoughtAndWonOnlyWhenTheBrawlerIsBeaten)
{
    using testsupport::skipLine;
    using testsupport::skipSeenLine;
    std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "sample-rid.ini");
    // Phineus's first offer has "what do I have to do" second; then the bout is on top of each box.
    // The win's box has "stop while ahead" second.
    useScript("0 give 1042\n0 seen ring: before\n0 use 344\n" + skipLine("You look like a hale lad") +
              "0 wait choices:\n0 choose 2\n" + skipLine("300 gold to enter") + skipLine("Stop after one fight") +
              "0 wait choices:\n0 choose 1\n" + skipLine("The price is 300 gold") + "0 wait choices:\n0 choose 1\n" +
              skipLine("Are you ready") + skipLine("I am.") + skipLine("Bare hands only") +
              "0 wait choices:\n0 choose 1\n" + skipLine("Ladies and gentlemen") + skipLine("Good luck") +
              "0 seen ring: gear kept\n0 seen camera: saved view released\n0 screenshot\n0 wait Screenshot q7-0\n" +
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
        case 0:   // the sword picked up, before the talk
            if (!ridRingHolds(npcData ? npcData->liveItem(0) : nullptr, ShortSword))
                break;
            before = ridRingLook();
            logMessage("ring: before");
            phase = 1;
            break;
        case 1:   // the bout paid and started, its talk over
            if (!GlobalFlags::get(GearKept) || !log.seen("talk: PhineusConversationProcess ended"))
                break;
            kept = ridRingLook();
            logMessage("ring: gear kept");
            phase = 2;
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
    std::string talk = "\nthe talk and fight lines:\n";
    for (const std::string& line : lines)
        if (line.starts_with("talk: Phineus") || line.starts_with("talk: item") || line.starts_with("flag:") ||
            line.starts_with("Q7_SCRIPT") || line.starts_with("combat:") || line.starts_with("damage:"))
            talk += line;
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

} // namespace ridringgametest
