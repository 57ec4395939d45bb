// The locked double door by the start on the sample world: a click on it from the start view says
// it is locked, and with its key the avatar opens both wings.

#include "core/CrashBox.h"
#include "core/ScalarMath.h"
#include "npc/NPCDataManager.h"
#include "shell/GameApp.h"
#include "shell/SaveGameManager.h"
#include "shell/ScriptTargets.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "ui/ItemAnchoredGump.h"
#include "usecode/AutomaticDoorTimer.h"
#include "usecode/DoorUsecode.h"
#include "usecode/OpenDoorUsecode.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/GameMap.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/ItemProcessLookup.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/UsecodeArgs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int leftWingType = 1096;
constexpr int rightWingType = 1097;
constexpr int ironKeyType = 2062;
constexpr int doorTag = 5;

class SampleDoor : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};

Item* wing(int type)
{
    MapItemStore* store = gameApp && gameApp->currentMap ? gameApp->currentMap->itemStore() : nullptr;
    return store ? findItemOfTypeWithTag(store->getMapNumber(), doorTag, type, WorldPoint(5700, 10025, 0), 400)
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

// The game is saved while the wings swing and loaded (the open processes and their movers come back
// through the process factory); the wings go on to open, and the closing timer is saved and loaded
// in turn.
TEST_F(SampleDoor, WithItsKeyTheAvatarOpensBothWingsThroughASaveAndLoad)
{
    Item* left = nullptr;
    Item* right = nullptr;
    int phase = 0;
    bool keyUsedUp = false, bothOpen = false, swingLoaded = false, timerLoaded = false;
    float savedElapsed = -1.0f, loadedElapsed = -1.0f;
    std::uint32_t locked = 1;
    float turned[2] = {};
    const auto timerOf = [](Item* door) {
        return dynamic_cast<AutomaticDoorTimer*>(findItemProcess(door, AutomaticDoorTimer::type));
    };
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        left = wing(leftWingType);
        right = wing(rightWingType);
        if (!avatar || !left || !right || !(left->flags() & Item::flagShown) || !(right->flags() & Item::flagShown))
            return frame < 3000;
        const bool swinging = findItemProcess(left, OpenDoorUsecode::type) || findItemProcess(right, OpenDoorUsecode::type);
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
        case 1:   // saved while the wings swing
            if (!swinging)
                break;
            SaveGameManager::requestQuickSave(0, 0x20);
            phase = 2;
            break;
        case 2:   // the save is written in the frame after the request
            if (SaveGameManager::quickSavePending)
                break;
            SaveGameManager::requestQuickLoad(0, 0x20);
            phase = 3;
            break;
        case 3:
            if (SaveGameManager::loadPending)
                break;
            swingLoaded = swinging;
            phase = 4;
            break;
        case 4:   // both wings swing open
            if (isOpen(left) && isOpen(right) && !swinging) {
                bothOpen = true;
                locked = (left->flags() | right->flags()) & door::flagLocked;
                turned[0] = openedBy(left);
                turned[1] = openedBy(right);
                if (!timerOf(left))
                    return false;
                savedElapsed = timerOf(left)->elapsed();
                SaveGameManager::requestQuickSave(0, 0x20);
                phase = 5;
            }
            break;
        case 5:
            if (SaveGameManager::quickSavePending)
                break;
            SaveGameManager::requestQuickLoad(0, 0x20);
            phase = 6;
            break;
        default:
            if (SaveGameManager::loadPending)
                break;
            timerLoaded = timerOf(left) != nullptr;
            loadedElapsed = timerLoaded ? timerOf(left)->elapsed() : -1.0f;
            return false;
        }
        return frame < 5000;
    }, 6000);
    EXPECT_TRUE(keyUsedUp) << "the key was not used up";
    EXPECT_TRUE(swingLoaded) << "the swing did not come back with the load";
    EXPECT_TRUE(bothOpen) << "the wings did not both open";
    EXPECT_EQ(locked, 0u);
    EXPECT_NEAR(turned[0], std::numbers::pi_v<float> / 2, 0.01f);
    EXPECT_NEAR(turned[1], std::numbers::pi_v<float> / 2, 0.01f);
    EXPECT_TRUE(timerLoaded) << "the closing timer did not come back with the load";
    EXPECT_GE(loadedElapsed, savedElapsed);
}

// A click at the screen centre of a view from the south-east, with the pointer in mouse-look, picks
// the door through the fixed view and uses it: its bubble says it is locked and its notifier closes
// it.
TEST_F(SampleDoor, AClickOnTheLockedDoorSaysSoOverTheDoor)
{
    constexpr int scriptDone = 703;
    useScript("0 view 5700 10100 45 -15\n"
              "0 screenshot\n"   // holds until the cells around the view are in
              "0 WM_MOUSEMOVE 0 0x00F00140\n"
              "0 WM_LBUTTONDOWN 1 0x00F00140\n"
              "0 WM_LBUTTONUP 0 0x00F00140\n"
              "0 wait speech: The door is locked.\n"
              "0 wait speech closed\n"
              "0 flag 703 1\n");
    std::mutex mutex;
    std::vector<std::string> lines;
    LogSink previous = setLogSink([&](const char* text) {
        std::lock_guard lock(mutex);
        lines.emplace_back(text);
    });
    int overWing = 0;
    testsupport::runGameFrames([&](int) {
        if (!ScriptTargets::playerInWorld())
            return true;
        for (int type : {leftWingType, rightWingType})
            if (Item* door = wing(type); door && findItemGump(ItemAnchoredGump::topRoot(), door))
                overWing = type;
        return !GlobalFlags::get(scriptDone);
    }, 6000);
    setLogSink(std::move(previous));
    std::string logged = "\nthe speech lines:\n";
    int said = -1, closed = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("speech"))
            logged += lines[i];
        if (lines[i] == "speech: The door is locked.\n" && said < 0)
            said = static_cast<int>(i);
        if (lines[i] == "speech closed\n" && said >= 0 && closed < 0)
            closed = static_cast<int>(i);
    }
    EXPECT_GE(said, 0) << "the click did not use the door" << logged;
    EXPECT_GT(closed, said) << "the bubble did not close" << logged;
    EXPECT_NE(overWing, 0) << "no bubble over either wing";
}

} // namespace
