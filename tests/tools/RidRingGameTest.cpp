// The fighting ring of Rozezidad'o Rid in the game run in this process: with dexterity level 1 and
// 300 gold the avatar pays Phineus for the first bout; the gold leaves, the interface bar's four
// controls go off and the gear is kept by NPC 9 (effect 12); the ring's timer then reports the bout
// won (entry 101), which gives the gear back, raises the fist level to 1 and puts the controls on.
// Screenshots are taken before the bout and while the gear is kept.

#include "core/CrashBox.h"
#include "core/Vector3.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/ScriptTargets.h"
#include "talk/GlobalFlags.h"
#include "talk/ScriptServices.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/LogLines.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tools/SampleWorld.h"
#include "ui/InterfaceBar.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ridringgametest {

constexpr int Phineus = 344;
constexpr int Keeper = 9;
constexpr int Gold = 908;
constexpr int ShortSword = 1042;
constexpr int GearKept = 378;
constexpr int BarControls[] = {5, 6, 7, 10};
constexpr int startX = 7000, startY = 2050;   // a step south of Phineus (7000, 2200)

class RidRingGame : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};

// Whether the item holds an item of the type, anywhere inside it.
bool holds(const Item* container, int type)
{
    for (const Item* item = container ? container->getFirstContent() : nullptr; item; item = item->getNextSibling())
        if (item->type() == type || holds(item, type))
            return true;
    return false;
}

// How many of the bar's four controls are available; -1 without a bar.
int controlsOn()
{
    GameViewGump* view = gameViewGump();
    InterfaceBar* bar = view ? view->interfaceBar : nullptr;
    if (!bar)
        return -1;
    return static_cast<int>(std::count_if(std::begin(BarControls), std::end(BarControls),
                                          [bar](int n) { return bar->isAvailable(n); }));
}

struct Seen {
    int controls = -1;
    int gold = -1;
    bool avatarHasGear = false;
    bool keeperHasGear = false;
    int fist = -1;
};

Seen look()
{
    Seen s;
    s.controls = controlsOn();
    s.gold = ScriptServices::countItem(getNpcRecord(0), Gold);
    s.avatarHasGear = holds(npcData ? npcData->liveItem(0) : nullptr, ShortSword);
    const NPCRecord* keeper = getNpcRecord(Keeper);
    s.keeperHasGear = holds(keeper ? keeper->getItem() : nullptr, ShortSword);
    s.fist = ScriptServices::getFistLevel();
    return s;
}

TEST_F(RidRingGame, APaidBoutKeepsTheGearWithNpc9UntilTheWinGivesItBack)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const auto map =
        std::find_if(world.maps.begin(), world.maps.end(), [](const SampleWorld::Map& m) { return m.number == 14; });
    ASSERT_NE(map, world.maps.end());
    const Vector3 start(startX, startY, static_cast<float>(map->heightAt(startX / 128.0, startY / 128.0)));
    // The interface items put the bar's controls on (the map's once it is found, below). Phineus asked before (flag 370): his box holds "sure" on top, then the price's box and the
    // rules' box have the bout on top; the win's box has "stop while ahead" second.
    useScript("0 seen ring: by the ring\n0 give 5259\n0 give 945\n0 give 946\n0 give 5299\n0 give 5300\n"
              "0 give 908 300\n0 give 1042\n0 flag 370 1\n0 screenshot\n"
              "0 wait Screenshot q7-0\n0 seen ring: ready\n0 use 344\n"
              "0 wait choices:\n0 choose 1\n0 wait choices:\n0 choose 1\n0 wait choices:\n0 choose 1\n"
              "0 seen ring: gear kept\n0 screenshot\n0 wait Screenshot q7-1\n"
              "0 seen talk: PhineusConversationProcess state 101\n0 choose 2\n");
    LogLines log;
    int phase = 0;
    Seen before, kept, after;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!ScriptTargets::playerInWorld() || !controller)
            return frame < 3000;
        switch (phase) {
        case 0: {   // facing north, to the ring; dexterity level 1 and no fist training
            if (!controller->isIdle())
                break;
            npcTable[0].dexterity = 1;
            npcTable[0].skills[0] = 0;
            const Quaternion north(1.0f, 0.0f, 0.0f, 0.0f);
            gameApp->changeMap(14, nullptr, false, &start, &north, false);
            phase = 1;
            break;
        }
        case 1:
            if ((Vector3::fromPosition(avatar->getWorldPosition()) - start).length() > 64.0f || !controller->isIdle())
                break;
            logMessage("ring: by the ring");
            phase = 2;
            break;
        case 2:   // given the gold and the sword, before the talk; the world map found as well
            if (!log.seen("Screenshot q7-0"))
                break;
            gameViewGump()->interfaceBar->setMapAvailable(true);
            before = look();
            logMessage("ring: ready");
            phase = 3;
            break;
        case 3:   // the bout paid and started, its talk over
            if (!GlobalFlags::get(GearKept) || !log.seen("talk: PhineusConversationProcess ended"))
                break;
            kept = look();
            logMessage("ring: gear kept");
            phase = 4;
            break;
        default:   // the win reported and settled
            if (!log.seen("talk: PhineusConversationProcess state 11") || GlobalFlags::get(GearKept))
                break;
            after = look();
            return false;
        }
        return frame < 20000;
    }, 24000);
    const std::vector<std::string> lines = log.stop();
    std::string talk = "\nthe talk lines:\n";
    for (const std::string& line : lines)
        if (line.starts_with("talk:") || line.starts_with("flag:") || line.starts_with("Q7_SCRIPT"))
            talk += line;
    ASSERT_GE(phase, 4) << talk;
    EXPECT_EQ(before.controls, 4);
    EXPECT_EQ(before.gold, 300);
    EXPECT_TRUE(before.avatarHasGear);
    EXPECT_EQ(before.fist, 0);

    EXPECT_EQ(kept.controls, 0) << talk;
    EXPECT_EQ(kept.gold, 0);
    EXPECT_FALSE(kept.avatarHasGear);
    EXPECT_TRUE(kept.keeperHasGear) << "NPC 9 keeps the gear";

    EXPECT_EQ(after.controls, 4) << talk;
    EXPECT_TRUE(after.avatarHasGear);
    EXPECT_FALSE(after.keeperHasGear);
    EXPECT_EQ(after.fist, 1);
    EXPECT_EQ(GlobalFlags::get(768), 0) << "the bout is settled";

    Picture beforeShot, keptShot;
    ASSERT_TRUE(beforeShot.read(game_.file("q7-0.tga")));
    ASSERT_TRUE(keptShot.read(game_.file("q7-1.tga")));
    EXPECT_EQ(beforeShot.width, keptShot.width);
}

} // namespace ridringgametest
