// Movement waits for physics, in the game on the sample world: a walker placed in a loaded cell of
// the fast area whose physics nothing has woken keeps its place and its command while the game
// runs, and walks off once the cell's physics is activated. The player character's own cell is
// active, woken when it entered.

#include "core/ProcessTable.h"
#include "creatures/Movesys.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "shell/GameApp.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaCell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace activecells {

class ActiveCellsGame : public SampleGame {};

// A type of no NPC, so entering the fast area wakes nothing, wearing the sample humanoid.
constexpr std::uint16_t walkerType = 3901;
constexpr std::uint16_t humanoidAppearance = 87;
constexpr std::uint32_t loadedAndActive = FastAreaCell::flagLoaded | FastAreaCell::flagPhysics;

std::uint32_t cellFlagsUnder(const Vector3& p)
{
    return fastArea->cellFlags(static_cast<int>(p.x) >> FastArea::cellShift,
                               static_cast<int>(p.y) >> FastArea::cellShift);
}

// The centre of the loaded cell without active physics farthest from the point (away from the
// player character and the camera's probes around it), or false.
bool sleepingCellAwayFrom(const Vector3& near, Vector3& centre)
{
    long best = -1;
    for (int row = 0; row < fastArea->height(); ++row)
        for (int column = 0; column < fastArea->width(); ++column) {
            if ((fastArea->cellFlags(column, row) & loadedAndActive) != FastAreaCell::flagLoaded)
                continue;
            const Vector3 c(static_cast<float>(column * FastArea::cellSize + FastArea::cellSize / 2),
                            static_cast<float>(row * FastArea::cellSize + FastArea::cellSize / 2), 0.0f);
            const long distance = std::labs(static_cast<long>(c.x - near.x)) + std::labs(static_cast<long>(c.y - near.y));
            if (distance > best) {
                best = distance;
                centre = c;
            }
        }
    return best >= 0;
}

TEST_F(ActiveCellsGame, AWalkerInALoadedCellWithoutActivePhysicsWaitsUntilTheCellIsActivated)
{
    constexpr int waitedRuns = 30;
    int stage = 0, placedAt = 0;
    ItemHandle walker;
    QOMovementCon* movement = nullptr;
    Vector3 start, centre;
    std::uint32_t avatarCell = 0;
    bool stayed = true, stillQueued = true, cellStayedAsleep = true;
    float walked = 0.0f;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* own = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (stage == 0) {
            if (!own || !own->isIdle() || !fastArea || !gameApp->currentMap)
                return frame < 1200;
            avatarCell = cellFlagsUnder(Vector3::fromPosition(avatar->getWorldPosition()));
            if (!sleepingCellAwayFrom(Vector3::fromPosition(avatar->getWorldPosition()), centre))
                return false;
            GameMap& map = *gameApp->currentMap;
            MapItemStore* store = map.itemStore();
            const auto x = static_cast<std::int32_t>(centre.x);
            const auto y = static_cast<std::int32_t>(centre.y);
            const std::int32_t z = map.getHeight(x, y);
            Item* placed = store && store->createItem(walkerType, humanoidAppearance, x, y, z, Item::flagSolid)
                               ? store->placeItem(x, y, z, &Quaternion::identity)
                               : nullptr;
            movement = placed ? createMovesys(0, placed) : nullptr;
            if (!movement)
                return false;
            walker = ItemHandle(placed);
            start = Vector3::fromPosition(placed->getWorldPosition());
            movement->moveForward(-1, 0);
            placedAt = frame;
            stage = 1;
            return true;
        }
        Item* item = walker.get();
        if (!item || QOMovementCon::controllerOf(walker) != movement)
            return false;
        const Vector3 at = Vector3::fromPosition(item->getWorldPosition());
        if (stage == 1) {
            stayed = stayed && (at - start).lengthXY() < 1.0f;
            stillQueued = stillQueued && movement->queuedCount() == 1;
            cellStayedAsleep = cellStayedAsleep && !(cellFlagsUnder(at) & FastAreaCell::flagPhysics);
            if (frame - placedAt < waitedRuns)
                return true;
            fastArea->activateCells(at.x, at.y, at.x, at.y, false);
            stage = 2;
            return true;
        }
        walked = (at - start).lengthXY();
        if (movement->queuedCount() == 0)
            movement->moveForward(-1, 0);
        return walked < 100.0f;
    }, 2400);
    EXPECT_EQ(avatarCell & loadedAndActive, loadedAndActive) << "the player character's cell is loaded and active";
    ASSERT_EQ(stage, 2) << (placedAt ? "the walker was lost" : "no loaded cell without active physics, or no walker");
    EXPECT_TRUE(cellStayedAsleep) << "something else woke the walker's cell";
    EXPECT_TRUE(stayed) << "the walker moved while its cell's physics was not active";
    EXPECT_TRUE(stillQueued) << "the walker's command did not wait";
    EXPECT_GE(walked, 100.0f) << "the walker did not walk off once its cell was active";
}

} // namespace activecells
