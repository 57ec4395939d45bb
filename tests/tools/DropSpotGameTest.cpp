// Putting an item down beside the player character in the game on the sample world: gold beyond
// the purse's limit goes on the ground around the player character, at the first spot of the rings
// around it that the character's body could reach; a spot behind a wall is passed over.

#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "shell/GameViewWorld.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/ItemProperty.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

class DropSpotGame : public SampleGame {};

constexpr int PlasteredWall = 6455;
constexpr int GoldCoin = 908;

// The loose pile of the type within 200 units of the point, or null.
Item* pileNear(int type, const WorldPoint& at)
{
    Item* found[8] = {};
    const int count = collectItemsOfTypeInMap(found, 8, currentItemStore->getMapNumber(), at, 200, type, 0);
    for (int i = 0; i < count; ++i)
        if (Item::isLive(found[i]) && !found[i]->isContained())
            return found[i];
    return nullptr;
}

// The player character stands on open ground. Gold past the purse's 9999 first lands on the far
// (-y) side of the first ring around it; with a thin wall put up between the character and that
// ring, the next overflow lands on the character's side of the wall, on the ground.
TEST_F(DropSpotGame, OverflowGoldLandsOnTheGroundThePlayerCharacterCanReachAndNotBehindAWall)
{
    int phase = 0, phaseFrame = 0;
    WorldPoint p, open, walled;
    ItemHandle wall;
    float radius = 0.0f, height = 0.0f;
    int ring = 0, wallGap = 0;
    bool body = false, openFound = false, walledFound = false;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!controller || !controller->isIdle())
            return frame < 600;
        GameViewWorld& world = gameViewWorld();
        switch (phase) {
        case 0: {
            body = world.avatarHasBody();
            if (!body)
                return false;
            p = avatar->getWorldPosition();
            world.avatarCylinder(radius, height);
            // The coin's model is smaller than the five units a ring steps by.
            ring = static_cast<int>(radius / 5.0f) + 1;
            if (!ScriptTargets::give(GoldCoin, 12000, 0))
                return false;
            Item* pile = pileNear(coinPileTypeFor(12000 - 9999), p);
            openFound = pile != nullptr;
            if (!pile)
                return false;
            open = pile->getWorldPosition();
            ItemHandle(pile).destroy();
            // The purse takes 999 of the next 1100 coins.
            ItemHandle(avatar->findContentOfType(GoldCoin)).setProperty(ItemProperty::quantity, 9000);
            // A wall one unit thin that the character stands pressed against, a unit clear of its
            // body, across the far side: the first ring's spots there lie behind it, clear of it.
            wallGap = static_cast<int>(std::ceil(radius)) + 1;
            const CreationBeside besideAvatar(avatar);
            wall = createItemOfType(PlasteredWall, WorldPoint(p.x, p.y - wallGap, p.z), Item::flagSolid);
            phase = 1;
            phaseFrame = frame;
            return wall.get() != nullptr;
        }
        case 1: {
            // The wall stands in the collision world from the next frame on.
            if (frame < phaseFrame + 2)
                return true;
            if (!ScriptTargets::give(GoldCoin, 1100, 0))
                return false;
            Item* pile = pileNear(coinPileTypeFor(100), p);
            walledFound = pile != nullptr;
            if (pile)
                walled = pile->getWorldPosition();
            return false;
        }
        default:
            return false;
        }
    }, 1500);
    ASSERT_TRUE(body) << "the player character has no body in the collision world";
    EXPECT_GT(radius, 0.0f);
    EXPECT_GT(height, 0.0f);
    ASSERT_TRUE(openFound) << "the first overflow was not put on the ground";
    EXPECT_EQ(open.y, p.y - ring * 5) << "on open ground the first spot of the first ring is taken";
    EXPECT_EQ(open.x, p.x - ring * 5);
    EXPECT_LT(std::abs(open.z - p.z), 10);
    ASSERT_TRUE(walledFound) << "the overflow beside the wall was not put on the ground";
    EXPECT_LT(wallGap, ring * 5) << "the first ring's far side lies behind the wall";
    const int wallY = p.y - wallGap;
    EXPECT_GT(walled.y, wallY) << "the pile was put behind the wall, at " << walled.x << ", " << walled.y;
    EXPECT_LT(std::abs(walled.z - p.z), 10) << "the pile was not put on the ground beside the character";
    EXPECT_LE(std::abs(walled.x - p.x), (ring + 1) * 5);
}

} // namespace
