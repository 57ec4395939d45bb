// The locked double door by the start on the sample world: with its key the avatar opens both
// wings.

#include "core/ScalarMath.h"
#include "npc/NPCDataManager.h"
#include "shell/GameApp.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "usecode/DoorUsecode.h"
#include "usecode/OpenDoorUsecode.h"
#include "usecode/UsecodeArgs.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/GameMap.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/ItemProcessLookup.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int leftWingType = 1096;
constexpr int rightWingType = 1097;
constexpr int ironKeyType = 2062;
constexpr int doorTag = 5;

class SampleDoor : public SampleGame {};

Item* wing(int type)
{
    MapItemStore* store = gameApp && gameApp->currentMap ? gameApp->currentMap->itemStore() : nullptr;
    return store ? findItemOfTypeWithTag(store->getMapNumber(), doorTag, type, WorldPoint(6000, 10125, 0), 400)
                 : nullptr;
}

bool isOpen(const Item* door)
{
    return door && (door->flags() & door::flagOpen);
}

float openedBy(const Item* door)
{
    return std::fabs(angleDifference(door::currentAngle(door, door::PlusZ), door::closedAngle(door)));
}

TEST_F(SampleDoor, WithItsKeyTheAvatarOpensBothWings)
{
    Item* left = nullptr;
    Item* right = nullptr;
    int phase = 0;
    bool keyUsedUp = false, bothOpen = false;
    std::uint32_t locked = 1;
    float turned[2] = {};
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        left = wing(leftWingType);
        right = wing(rightWingType);
        if (!avatar || !left || !right || !(left->flags() & Item::flagShown) || !(right->flags() & Item::flagShown))
            return frame < 3000;
        switch (phase) {
        case 0: {   // the key goes into the avatar's backpack, and the avatar uses the door
            ItemHandle key = createItemOfType(ironKeyType, avatar->getWorldPosition(), 0);
            if (!key.get())
                return false;
            key.get()->setTag(doorTag);
            if (!gameApp->currentMap->itemStore()->addToContainer(avatar, key.get(), nullptr, true))
                return false;
            sendUsecodeEvent(left, usecodeEvent::Use, avatar, 0, 0);
            keyUsedUp = true;
            for (Item* content = avatar->getFirstContent(); content; content = content->getNextSibling())
                keyUsedUp = keyUsedUp && content->type() != ironKeyType;
            phase = 1;
            break;
        }
        default:   // both wings swing open
            if (isOpen(left) && isOpen(right) && !findItemProcess(left, OpenDoorUsecode::type) &&
                !findItemProcess(right, OpenDoorUsecode::type)) {
                bothOpen = true;
                locked = (left->flags() | right->flags()) & door::flagLocked;
                turned[0] = openedBy(left);
                turned[1] = openedBy(right);
                return false;
            }
            break;
        }
        return frame < 5000;
    }, 6000);
    EXPECT_TRUE(keyUsedUp) << "the key was not used up";
    EXPECT_TRUE(bothOpen) << "the wings did not both open";
    EXPECT_EQ(locked, 0u);
    EXPECT_NEAR(turned[0], std::numbers::pi_v<float> / 2, 0.01f);
    EXPECT_NEAR(turned[1], std::numbers::pi_v<float> / 2, 0.01f);
}

} // namespace
