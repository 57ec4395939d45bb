// A spirit call in the game on the sample world, across the game's own quick save and load. The
// call (through the game's talk hook, as a conversation makes it) borrows the miller (NPC 287) to
// the player character, translucent and not solid, and blocks item use by clicking. A load during
// the call gives back a game a player can reach: clicks are taken, saving is allowed and the miller
// stands as saved. A quick save asked for during the call waits until the miller is given back, so
// the save it writes and its load hold him at home, as he was.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/SaveGameManager.h"
#include "shell/ScriptTargets.h"
#include "talk/TalkHooks.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "world/Item.h"

namespace {

constexpr int Miller = 287;

struct Borrowed {
    std::int32_t x = 0, y = 0, translucency = -1;
    bool solid = false;
    // The same look, and a place within a few steps (he may walk about between two frames).
    bool operator==(const Borrowed& other) const
    {
        return std::abs(x - other.x) <= 64 && std::abs(y - other.y) <= 64 && translucency == other.translucency &&
               solid == other.solid;
    }
};

void PrintTo(const Borrowed& b, std::ostream* out)
{
    *out << "at " << b.x << ", " << b.y << " translucency " << b.translucency << (b.solid ? " solid" : " not solid");
}

// The miller's recorded place and his item's translucency and solidity; x -1 while his item is not
// in the world.
Borrowed millerNow()
{
    Item* item = npcData ? npcData->liveItem(Miller) : nullptr;
    if (!Item::isLive(item))
        return {-1, -1, -1, false};
    const NPCRecord& record = npcTable[Miller];
    return {record.positionX, record.positionY, item->getProperty(32), (item->flags() & Item::flagSolid) != 0};
}

bool clicksBlocked()
{
    const GameViewGump* view = gameViewGump();
    return view && view->useBlocked;
}

class SpiritCallSaveGame : public SampleGame {};

TEST_F(SpiritCallSaveGame, ALoadDuringTheCallAndASaveAskedForInItLeaveTheGameAsAPlayerCouldReachIt)
{
    enum Phase { Start, Saved, LoadedDuringCall, SaveAskedInCall, LoadedAfterCall, Done };
    Phase phase = Start;
    Borrowed home, during, afterLoad, savedBack;
    bool blockedInCall = false, blockedAfterLoad = true, lockedAfterLoad = true, writtenInCall = false;
    bool blockedAtEnd = true;
    const auto call = [] {
        Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
        talkHooks().startSpiritReturn(avatar, avatar, Miller);
    };
    testsupport::runGameFrames([&](int frame) {
        const bool ready = ScriptTargets::playerInWorld() && millerNow().x >= 0 && !SaveGameManager::loadPending;
        switch (phase) {
        case Start:
            if (!ready)
                break;
            home = millerNow();
            SaveGameManager::requestQuickSave(0, 0x20);
            phase = Saved;
            break;
        case Saved:
            if (SaveGameManager::quickSavePending)
                break;
            call();
            during = millerNow();
            blockedInCall = clicksBlocked();
            SaveGameManager::requestQuickLoad(0, 0x20);
            phase = LoadedDuringCall;
            break;
        case LoadedDuringCall:
            if (!ready)
                break;
            afterLoad = millerNow();
            blockedAfterLoad = clicksBlocked();
            lockedAfterLoad = SaveGameManager::saveLockCount > 0;
            call();
            SaveGameManager::requestQuickSave(0, 0x20);
            phase = SaveAskedInCall;
            break;
        case SaveAskedInCall:
            // Written while the miller is still borrowed, the save would hold him at the call.
            if (clicksBlocked()) {
                writtenInCall = writtenInCall || !SaveGameManager::quickSavePending;
                break;
            }
            if (SaveGameManager::quickSavePending)
                break;
            SaveGameManager::requestQuickLoad(0, 0x20);
            phase = LoadedAfterCall;
            break;
        case LoadedAfterCall:
            if (!ready)
                break;
            savedBack = millerNow();
            blockedAtEnd = clicksBlocked();
            phase = Done;
            return false;
        default:
            return false;
        }
        return frame < 6000;
    }, 8000);
    ASSERT_EQ(phase, Done) << "the game stopped at phase " << phase;
    EXPECT_TRUE(blockedInCall);
    EXPECT_NE(during, home) << "the miller was not borrowed";
    EXPECT_EQ(during.translucency, 255);
    EXPECT_FALSE(blockedAfterLoad) << "clicks on items stay blocked after the load";
    EXPECT_FALSE(lockedAfterLoad);
    EXPECT_EQ(afterLoad, home);
    EXPECT_FALSE(writtenInCall) << "the quick save was written while the miller was borrowed";
    EXPECT_EQ(savedBack, home);
    EXPECT_FALSE(blockedAtEnd);
}

} // namespace
