// What the avatar carries in the game run in this process. The sample avatar has no body in the
// NPC item store (the game makes its world item where it starts), so what it is given is held as
// contents of its world item, read through that item as talks and the inventory page read it.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "core/WorldPoint.h"
#include "shell/GameApp.h"
#include "shell/SaveGameManager.h"
#include "talk/ScriptServices.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleWorldGame.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/ItemSearch.h"

namespace {

// Two kinds the avatar's inventory takes.
constexpr int JugType = 2060;
constexpr int CupType = 2063;
constexpr int WaystoneType = 2098;
constexpr int SwordType = 1042;
constexpr int WeaponHand = 1;

// The types of the avatar item's direct contents, in the order its container page lists them.
std::vector<int> carriedTypes()
{
    std::vector<int> types;
    const Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
    for (const Item* item = avatar ? avatar->getFirstContent() : nullptr; item && types.size() < 100;
         item = item->getNextSibling())
        types.push_back(item->type());
    return types;
}

bool carries(const std::vector<int>& types, int type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Whether a talk's own search finds both the jug and the cup.
bool talkFindsBoth(NPCRecord* avatar)
{
    return ScriptServices::hasItem(avatar, JugType, 0) && ScriptServices::hasItem(avatar, CupType, 0);
}

// Gives the jug and the cup as a talk does; whether the talk then finds both.
bool giveBoth(NPCRecord* avatar)
{
    ScriptServices::giveItem(avatar, JugType, 0, 0);
    ScriptServices::giveItem(avatar, CupType, 0, 0);
    return talkFindsBoth(avatar);
}

bool avatarReady()
{
    return npcData && npcData->liveItem(0) && gameApp && gameApp->currentMap;
}

using AvatarPossessionsGame = SampleWorldGame;

TEST_F(AvatarPossessionsGame, GivenItemsAreFoundTakenAndKeptByAQuickSaveAndLoad)
{
    int phase = 0;
    std::vector<int> given, taken, loaded;
    bool talkSeesGiven = false, talkSeesTaken = true, talkSeesLoaded = false;
    testsupport::runGameFrames(
        [&](int frame) {
            NPCRecord* avatar = getNpcRecord(0);
            switch (phase) {
            case 0:
                if (!avatarReady())
                    break;
                talkSeesGiven = giveBoth(avatar);
                given = carriedTypes();
                SaveGameManager::requestQuickSave(0, 0x20);
                phase = 1;
                break;
            case 1:
                if (SaveGameManager::quickSavePending)
                    break;
                ScriptServices::takeItem(avatar, CupType, 0);
                taken = carriedTypes();
                talkSeesTaken = ScriptServices::hasItem(avatar, CupType, 0);
                SaveGameManager::requestQuickLoad(0, 0x20);
                phase = 2;
                break;
            default:
                if (SaveGameManager::loadPending || !avatarReady())
                    break;
                loaded = carriedTypes();
                talkSeesLoaded = talkFindsBoth(avatar);
                phase = 3;
                return false;
            }
            return frame < 3000;
        },
        4000);
    ASSERT_EQ(phase, 3) << "the quick save or load never finished";
    EXPECT_TRUE(talkSeesGiven);
    EXPECT_TRUE(carries(given, JugType) && carries(given, CupType)) << given.size() << " carried";
    // The take removes the cup alone.
    EXPECT_FALSE(talkSeesTaken);
    EXPECT_TRUE(carries(taken, JugType));
    EXPECT_FALSE(carries(taken, CupType));
    // The load brings back what was carried when saving.
    EXPECT_TRUE(talkSeesLoaded);
    EXPECT_TRUE(carries(loaded, JugType) && carries(loaded, CupType)) << loaded.size() << " carried";
}

// The avatar's world item is made anew on the map it arrives on; what it carried comes along, the
// sword in its hand still equipped.
TEST_F(AvatarPossessionsGame, WhatIsCarriedGoesAlongToAnotherMap)
{
    int phase = 0, from = -1;
    bool talkSeesGiven = false, talkSeesArrived = false;
    int wielded = -1;
    std::vector<int> arrived;
    testsupport::runGameFrames(
        [&](int frame) {
            NPCRecord* avatar = getNpcRecord(0);
            switch (phase) {
            case 0: {
                if (!avatarReady())
                    break;
                talkSeesGiven = giveBoth(avatar);
                from = gameApp->currentMap->number;
                ItemHandle sword = createItemOfType(SwordType, npcData->liveItem(0)->getWorldPosition(), 0);
                if (!sword.get())
                    return false;
                avatar->equipItem(WeaponHand, sword.get());
                // Beside the hollow's waystone, which takes the player to the lake shore.
                ItemSearch cursor;
                Item* stone = findItemWithTag(cursor, from, 7000, WaystoneType);
                if (!stone)
                    return false;
                const WorldPoint at = stone->getWorldPosition();
                const float position[3] = {at.x - 30.0f, at.y - 100.0f, static_cast<float>(at.z)};
                npcData->moveNpc(nullptr, from, position);
                sendUsecodeEvent(stone, 3, nullptr, 0, 0);
                phase = 1;
                break;
            }
            default:
                if (gameApp->currentMap->number != 1 || !avatarReady())
                    break;
                arrived = carriedTypes();
                talkSeesArrived = talkFindsBoth(avatar);
                if (const Item* inHand = avatar->getEquipped(WeaponHand))
                    wielded = inHand->type();
                phase = 2;
                return false;
            }
            return frame < 3000;
        },
        4000);
    ASSERT_EQ(phase, 2) << "the map change never finished (started on map " << from << ")";
    EXPECT_TRUE(talkSeesGiven);
    EXPECT_TRUE(talkSeesArrived);
    EXPECT_TRUE(carries(arrived, JugType) && carries(arrived, CupType)) << arrived.size() << " carried";
    EXPECT_TRUE(carries(arrived, SwordType));
    EXPECT_EQ(wielded, SwordType);
}

} // namespace
