// Items come to rest after a drop or a container's breaking, in the game on the sample world: for
// four seconds after a drop, an item left hanging within 100 units of the drop point is let down
// onto the ground below it while one farther away stays; after a crate breaks in a scripted run
// (whose parts keep its paced time), an item hanging near the crate comes down the same way.

#include "scene/CameraController.h"
#include "scene/CameraWorld.h"
#include "shell/GameApp.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/UsecodeArgs.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

class ItemSettleGame : public SampleGame {};

constexpr int RedDraught = 840;
constexpr int EmptyBottle = 798;
constexpr int BlueDraught = 836;
constexpr int SlatCrate = 1882;
// Longer than the settling's 4000 ms.
constexpr std::uint32_t PastSettling = 4500;

// The item of the type lying loose within 200 units of the point, or null.
Item* looseItemForSettling(int type, int x, int y)
{
    Item* found[8] = {};
    const int count = collectItemsOfTypeInMap(found, 8, currentItemStore->getMapNumber(), WorldPoint(x, y, 0), 200, type, 0);
    for (int i = 0; i < count; ++i)
        if (Item::isLive(found[i]) && !found[i]->isContained())
            return found[i];
    return nullptr;
}

// The height of the item of the type lying loose near the point (looked up each time, so that a
// load in between finds it again); INT_MIN when there is none.
int heightForSettling(int type, int x, int y)
{
    const Item* record = looseItemForSettling(type, x, y);
    return record ? record->getWorldPosition().z : INT_MIN;
}

// Whether that item is at rest: the game's placement, fit-tested, refuses it one unit lower (a
// try that moves it when it is not).
bool restsForSettling(int type, int x, int y)
{
    ItemHandle item(looseItemForSettling(type, x, y));
    Item* record = item.get();
    if (!record)
        return false;
    WorldPoint lower = record->getWorldPosition();
    lower.z = static_cast<std::int16_t>(lower.z - 1);
    return !item.place(lower, record->getOrientation(), true);
}

// Lifts the item three units above where it lies, as an item is left when what it rested on goes.
bool leaveHanging(int type, int x, int y)
{
    ItemHandle item(looseItemForSettling(type, x, y));
    Item* record = item.get();
    if (!record)
        return false;
    WorldPoint above = record->getWorldPosition();
    above.z = static_cast<std::int16_t>(above.z + 3);
    return item.place(above, record->getOrientation(), true);
}

std::uint32_t settlingClock()
{
    return gameApp->camera->world()->now();
}

} // namespace

TEST_F(ItemSettleGame, AnItemHangingNearADropComesDownToTheGroundAndOneFartherAwayStays)
{
    // The red draught lies 60 units from where the blue one is dropped, the bottle 160.
    struct Hanging {
        int type;
        int x;
        int y;
        bool settles;
        int hung = INT_MIN;
        int last = INT_MIN;
        bool rests = false;
    };
    // One item a frame is let down: frames of a paced 10 ms give the settling its 400 frames on any
    // machine.
    testsupport::LongFrames frames("10");
    useScript("0 seen no such line\n");
    Hanging hanging[] = {{RedDraught, 7300, 10450, true}, {EmptyBottle, 7520, 10450, false}};
    int phase = 0;
    std::uint32_t since = 0;
    bool placed = true;
    testsupport::runGameFrames(
        [&](int) {
            if (!ScriptTargets::playerInWorld())
                return true;
            const std::uint32_t now = settlingClock();
            switch (phase) {
            case 0:
                // Each lands where a player's drop puts it; the settling of its own drop passes.
                for (Hanging& h : hanging)
                    if (!ScriptTargets::give(h.type, 1) || !ScriptTargets::drop(h.type, h.x, h.y))
                        return false;
                since = now;
                phase = 1;
                return true;
            case 1:
                if (now - since < PastSettling)
                    return true;
                for (Hanging& h : hanging)
                    placed = placed && leaveHanging(h.type, h.x, h.y);
                since = now;
                phase = 2;
                return true;
            case 2:
                // Nothing is dropped: both hang on.
                if (now - since < 500)
                    return true;
                for (Hanging& h : hanging)
                    h.hung = heightForSettling(h.type, h.x, h.y);
                if (!ScriptTargets::give(BlueDraught, 1) || !ScriptTargets::drop(BlueDraught, 7360, 10450))
                    return false;
                since = now;
                phase = 3;
                return true;
            default:
                if (now - since < PastSettling)
                    return true;
                for (Hanging& h : hanging) {
                    h.last = heightForSettling(h.type, h.x, h.y);
                    h.rests = restsForSettling(h.type, h.x, h.y);
                }
                return false;
            }
        },
        20000);
    ASSERT_EQ(phase, 3) << "the game never reached the drop";
    ASSERT_TRUE(placed) << "an item could not be lifted three units";
    for (const Hanging& h : hanging) {
        SCOPED_TRACE(h.type);
        ASSERT_NE(h.hung, INT_MIN);
        if (h.settles) {
            EXPECT_LT(h.last, h.hung);
            EXPECT_TRUE(h.rests) << "it hangs at " << h.last;
        } else {
            EXPECT_EQ(h.last, h.hung);
        }
    }
}

TEST_F(ItemSettleGame, AnItemHangingNearACrateThatBreaksInAScriptedRunComesDown)
{
    // Paced frames of 10 ms, as above.
    testsupport::LongFrames frames("10");
    useScript("0 seen no such line\n");
    int phase = 0, hung = INT_MIN, last = INT_MIN;
    std::uint32_t since = 0;
    bool placed = false, broke = false, rests = false;
    testsupport::runGameFrames(
        [&](int) {
            if (!ScriptTargets::playerInWorld())
                return true;
            const std::uint32_t now = settlingClock();
            switch (phase) {
            case 0:
                // 90 units from the crate.
                if (!ScriptTargets::give(RedDraught, 1) || !ScriptTargets::drop(RedDraught, 7270, 10600))
                    return false;
                since = now;
                phase = 1;
                return true;
            case 1:
                if (now - since < PastSettling)
                    return true;
                if (Item* crate = looseItemForSettling(SlatCrate, 7360, 10600))
                    sendUsecodeEvent(crate, usecodeEvent::Damage, nullptr, 50, 0x1);
                broke = !looseItemForSettling(SlatCrate, 7360, 10600);
                since = now;
                phase = 2;
                return true;
            case 2:
                // The breaking's push has died down; the draught is left hanging.
                if (now - since < 1000)
                    return true;
                placed = leaveHanging(RedDraught, 7270, 10600);
                hung = heightForSettling(RedDraught, 7270, 10600);
                phase = 3;
                return true;
            default:
                if (now - since < PastSettling)
                    return true;
                last = heightForSettling(RedDraught, 7270, 10600);
                rests = restsForSettling(RedDraught, 7270, 10600);
                return false;
            }
        },
        20000);
    ASSERT_EQ(phase, 3) << "the game never reached the crate's breaking";
    ASSERT_TRUE(broke) << "the crate did not break";
    ASSERT_TRUE(placed) << "the draught could not be lifted three units";
    EXPECT_LT(last, hung);
    EXPECT_TRUE(rests) << "it hangs at " << last;
}

