// The sample world's waystones, used in a running game: each takes the player to the marker of
// the next tag on the other map, standing where they stood by the stone, and the arrival marker's
// script runs. A change without the link puts the player on the destination, facing its way.

#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "npc/AvatarControl.h"
#include "npc/NPCDataManager.h"
#include "scene/CameraController.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/GameSettings.h"
#include "shell/SaveGameManager.h"
#include "talk/GlobalFlags.h"
#include "tests/tools/SampleWorldGame.h"
#include "tools/SampleWorld.h"
#include "usecode/MapChanger.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemSearch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/wait.h>

namespace {

constexpr int waystoneType = 2098;
constexpr int markerType = 1134;
constexpr int arrivalFlag = 500;

struct Place {
    int map = -1;
    Vector3 at;
};

// The item of the type and tag in the sample's source.
Place placeOf(const SampleWorld& world, int type, int tag)
{
    for (const SampleWorld::Map& map : world.maps)
        for (const SampleWorld::PlacedItem& item : map.items)
            if (item.type == type && item.tag == tag)
                return {map.number, Vector3::fromInts(item.x, item.y, item.z)};
    return {};
}

class SampleMapChangeTest : public SampleWorldGame {
protected:
    // Runs the game; the script runs once per frame with the frame's number and returns false to
    // quit (at the latest after 40 frames).
    void runGame(std::function<bool(int frame)> script) { testsupport::runGameFrames(std::move(script), 40); }
};

Vector3 avatarPosition()
{
    const auto& p = npcData->avatarPosition();
    return Vector3(p[0], p[1], p[2]);
}

// Puts the avatar at the offset from the stone's marker and uses the stone.
void useWaystone(const Place& marker, int tag, const Vector3& offset)
{
    const Vector3 at = marker.at + offset;
    const float position[3] = {at.x, at.y, at.z};
    npcData->moveNpc(nullptr, marker.map, position);
    ItemSearch cursor;
    Item* stone = findItemWithTag(cursor, marker.map, tag, waystoneType);
    ASSERT_NE(stone, nullptr) << "the waystone tagged " << tag;
    sendUsecodeEvent(stone, 3, nullptr, 0, 0);
}

TEST_F(SampleMapChangeTest, AWaystoneTakesThePlayerToTheOtherMapWhereTheyStoodByTheStone)
{
    const Place hollowStone = placeOf(world, markerType, 7000);
    const Place shoreArrival = placeOf(world, markerType, 7001);
    const Place shoreStone = placeOf(world, markerType, 7002);
    const Place hollowArrival = placeOf(world, markerType, 7003);
    ASSERT_EQ(hollowStone.map, 14);
    ASSERT_EQ(shoreArrival.map, 1);
    ASSERT_EQ(shoreStone.map, 1);
    ASSERT_EQ(hollowArrival.map, 14);
    const Vector3 besideTheStone(-30.0f, -100.0f, 0.0f);
    constexpr float yaw = 0.5f;

    int stage = 0;
    int waited = 0;
    ItemSearch cursor;
    runGame([&](int) {
        switch (stage) {
        case 0:
            EXPECT_EQ(gameApp->currentMap->number, 14);
            EXPECT_EQ(gameApp->mapMarker.get(), nullptr) << "the hollow has no map marker";
            gameApp->camera->yaw = yaw;
            useWaystone(hollowStone, 7000, besideTheStone);
            // Until the change: no saving, the map-change flag set, the avatar held.
            EXPECT_EQ(SaveGameManager::saveLockCount, 1);
            EXPECT_EQ(gameApp->inMapChange, 1);
            EXPECT_TRUE(avatarControl && avatarControl->mapChangeLock);
            ++stage;
            return true;
        case 1:
            // The map changer runs in the next scheduler pass.
            if (gameApp->currentMap->number != 1)
                return ++waited < 10;
            EXPECT_EQ(gameMode, 1);
            EXPECT_EQ(SaveGameManager::saveLockCount, 0);
            EXPECT_EQ(gameApp->inMapChange, 0);
            EXPECT_TRUE(avatarControl && !avatarControl->mapChangeLock);
            EXPECT_EQ(npcData->avatarMap(), 1);
            EXPECT_EQ(avatarPosition(), shoreArrival.at + besideTheStone);
            EXPECT_FLOAT_EQ(gameApp->camera->yaw, yaw) << "the player kept facing their way";
            EXPECT_EQ(GlobalFlags::get(arrivalFlag), 1) << "the arrival marker's script ran";
            EXPECT_TRUE(gameApp->mapMarker.get() && gameApp->mapMarker.get()->tag() == GameApp::mapMarkerTag)
                << "the lake shore's map marker";
            GlobalFlags::clear();
            waited = 0;
            useWaystone(shoreStone, 7002, besideTheStone);
            ++stage;
            return true;
        case 2:
            if (gameApp->currentMap->number != 14)
                return ++waited < 10;
            EXPECT_EQ(avatarPosition(), hollowArrival.at + besideTheStone);
            EXPECT_EQ(GlobalFlags::get(arrivalFlag), 0) << "the hollow's arrival marker has no script";
            EXPECT_EQ(gameApp->mapMarker.get(), nullptr);
            // Without the link the player stands on the destination and faces its way.
            gameApp->camera->yaw = yaw;
            if (Item* arrival = findItemWithTag(cursor, 1, 7001, markerType))
                gameApp->changeMap(1, arrival, false, nullptr, nullptr, false);
            ++stage;
            return true;
        case 3:
            EXPECT_EQ(gameApp->currentMap->number, 1);
            EXPECT_EQ(avatarPosition(), shoreArrival.at);
            EXPECT_FLOAT_EQ(gameApp->camera->yaw, 0.0f) << "the marker faces north";
            EXPECT_EQ(GlobalFlags::get(arrivalFlag), 1);
            ++stage;
            return false;
        default:
            return false;
        }
    });
    EXPECT_EQ(stage, 4) << "the game stopped at stage " << stage;
}

TEST_F(SampleMapChangeTest, ATravelWithEffectsWaitsUntilTheDepartureEffectHasEnded)
{
    int stage = 0;
    int frames = 0;
    int framesWithEffect = 0;
    ItemHandle departure;
    testsupport::runGameFrames(
        [&](int) {
            ++frames;
            switch (stage) {
            case 0: {
                EXPECT_EQ(gameApp->currentMap->number, 14);
                ItemSearch cursor;
                Item* arrival = findItemWithTag(cursor, 14, 7003, markerType);
                Item* stone = findItemWithTag(cursor, 14, 7000, waystoneType);
                EXPECT_TRUE(arrival && stone);
                if (!arrival || !stone)
                    return false;
                // Flags 0x100: the departure effect from the avatar to the stone, then the arrival.
                const auto* changer = new MapChanger(14, arrival, 0x100, stone);
                departure = changer->departureEffect();
                EXPECT_NE(departure.get(), nullptr) << "the change keeps the departure effect's item";
                ++stage;
                return true;
            }
            case 1:
                if (departure.get()) {
                    EXPECT_EQ(gameApp->inMapChange, 1) << "the change came while the departure effect showed";
                    ++framesWithEffect;
                    return frames < 400;
                }
                if (gameApp->inMapChange != 0)
                    return frames < 400;
                EXPECT_EQ(SaveGameManager::saveLockCount, 0);
                EXPECT_TRUE(avatarControl && !avatarControl->mapChangeLock);
                ++stage;
                return false;
            default:
                return false;
            }
        },
        400);
    EXPECT_EQ(stage, 2) << "the game stopped at stage " << stage;
    EXPECT_GT(framesWithEffect, 1) << "the departure effect lasts several frames";
}

} // namespace
