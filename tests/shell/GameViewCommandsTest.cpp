#include <gtest/gtest.h>

#include "Gumps/GumpDispatcher.h"
#include "core/ProcessTable.h"
#include "effects/WeatherSystem.h"
#include "magic/MagicManager.h"
#include "motion/QOMovementCon.h"
#include "scene/LightManager.h"
#include "shell/GameSettings.h"
#include "shell/GameViewCommands.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/KeymapManager.h"
#include "shell/PointerState.h"
#include "tests/world/FastAreaWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

struct CommandWorld : GameViewWorld {
    ViewState state;
    Item* avatar = nullptr;
    ViewState& viewState() override { return state; }
    bool hasControlledObject() override { return true; }
    Item* avatarItem() override { return avatar; }
};

// A spell that runs until terminated.
struct SpellProcess : Process {
    void run() override {}
};

QOMovementCon* flyingController = nullptr;

GumpEvent keyEvent(bool press, bool repeat)
{
    GumpEvent event(GumpEvent::Key, 0, 0, 0, nullptr, nullptr, 0);
    event.modifiers = (press ? GumpEvent::Press : 0u) | (repeat || !press ? GumpEvent::Repeat : 0u);
    return event;
}

class GameViewCommandsTest : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        buildWorld({FirstMap}, 64);
        ASSERT_FALSE(HasFatalFailure());
        currentItemStore = maps[FirstMap]->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        initProcessTable();
        pointerState = PointerState();
        keymap.load();
        registerGameViewCommands(&keymap);
        view = new GameViewGump(world);
        dispatcher.pushGump(view);
    }

    void TearDown() override
    {
        dispatcher.removeAllRoots();
        killAllProcesses();
        initProcessTable();
        QOMovementCon::setControllerLookup(nullptr);
        weatherSystem.windSound = nullptr;
        weatherSystem.windStrength = 0;
        ItemHandleTable::setCurrentStore(nullptr);
        currentItemStore = nullptr;
        tearDownWorld();
    }

    int run(const char* name, bool press = true, bool repeat = false)
    {
        const KeyCommand* command = keymap.findCommand(name);
        KeyCommandHandler handler = command ? command->handler : findUnregisteredGameViewCommand(name);
        EXPECT_NE(handler, nullptr) << name;
        const GumpEvent event = keyEvent(press, repeat);
        return handler ? handler(&event) : 0;
    }

    GumpDispatcher dispatcher;
    KeymapManager keymap;
    CommandWorld world;
    GameViewGump* view = nullptr;
};

TEST_F(GameViewCommandsTest, FlushSpellsEndsTheAvatarsSpellsAndForgetsThoseThatAreGone)
{
    MagicManager magic;
    auto* eye = new SpellProcess;
    auto* other = new SpellProcess;
    auto* gone = new SpellProcess;
    magic.addActiveSpell(MagicManager::WizardEye, 0, eye);
    magic.addActiveSpell(3, 7, other);
    magic.addActiveSpell(5, 7, gone);
    gone->terminate();
    EXPECT_TRUE(world.wizardEyeActive());

    run("flush_spells", true, true);  // an auto-repeat does nothing
    EXPECT_FALSE(eye->hasFlag(Process::FlagTerminated));
    run("flush_spells");
    EXPECT_TRUE(eye->hasFlag(Process::FlagTerminated));
    EXPECT_FALSE(other->hasFlag(Process::FlagTerminated));
    EXPECT_FALSE(world.wizardEyeActive());
    ASSERT_EQ(magic.activeSpells().size(), 1u);
    EXPECT_EQ(magic.activeSpells()[0].caster, 7);
}

TEST_F(GameViewCommandsTest, WindGrowsByFiftyUpTo255AndSoundsEachTime)
{
    static std::vector<int> sounded;
    sounded.clear();
    run("toggle_wind");
    weatherSystem.windSound = [](int strength) { sounded.push_back(strength); };
    weatherSystem.windStrength = 180;
    run("toggle_wind");
    run("toggle_wind", false);
    run("toggle_wind");
    EXPECT_EQ(weatherSystem.windStrength, 255);
    EXPECT_EQ(sounded, (std::vector<int>{230, 255}));
}

TEST_F(GameViewCommandsTest, AvatarFlightTogglesTravelTypeAndTheNoCollisionFlag)
{
    currentItemStore->createItem(0, 0, 1000, 1000, 0, Item::flagSolid);
    world.avatar = currentItemStore->placeItem(1000, 1000, 0, nullptr);
    ASSERT_NE(world.avatar, nullptr);
    auto* controller = new QOMovementCon;
    flyingController = controller;
    QOMovementCon::setControllerLookup([](const ItemHandle&) { return flyingController; });

    run("toggle_avatar_fly");
    EXPECT_EQ(controller->getTravelType(), QOMovementCon::FLY);
    EXPECT_TRUE((controller->abilities() & QOMovementCon::NoCollis));
    run("toggle_avatar_fly", false);
    EXPECT_EQ(controller->getTravelType(), QOMovementCon::FLY);
    run("toggle_avatar_fly");
    EXPECT_EQ(controller->getTravelType(), QOMovementCon::WALK);
    EXPECT_FALSE((controller->abilities() & QOMovementCon::NoCollis));
}

TEST_F(GameViewCommandsTest, LightQualityKeysSetTheLightManagersParameters)
{
    LightManager lights;
    gameSettings.lightingSkipFrames.value = 4;
    gameSettings.avatarSkipFrames.value = 2;
    gameSettings.lightQuality.value = 2;

    run("lowest_light_quality");
    EXPECT_EQ(lights.skipFrames, 5);
    EXPECT_EQ(lights.avatarSkipFrames, 3);
    EXPECT_EQ(lights.lightQuality, 2);

    run("low_light_quality");
    EXPECT_EQ(lights.qualityIndex, 13);
    EXPECT_EQ(lights.skipFrames, 3);
    EXPECT_FLOAT_EQ(lights.moveDelta, 50.0f);
    run("medium_light_quality");
    EXPECT_EQ(lights.qualityIndex, 43);
    EXPECT_EQ(lights.lightQuality, 3);
    EXPECT_EQ(lights.qualityLevel, 4);

    run("high_light_quality");
    EXPECT_EQ(lights.maxCount, 100);
    EXPECT_EQ(lights.skipFrames, 1);
    EXPECT_EQ(lights.avatarSkipFrames, 1);
    EXPECT_FLOAT_EQ(lights.moveDelta, 2.0f);
    EXPECT_EQ(lights.flickerEnabled, 1);
    EXPECT_EQ(lights.flickerRange, 500);
    EXPECT_EQ(lights.lightQuality, 3);
    EXPECT_EQ(lights.waterShading, 1);
    gameSettings.lightingSkipFrames.value = 2;
    gameSettings.avatarSkipFrames.value = 2;
    gameSettings.lightQuality.value = 2;
}

TEST_F(GameViewCommandsTest, SunColourKeysMoveOneComponentOnEveryEventWithinByteRange)
{
    weatherSystem.sunColour[0] = 254;
    weatherSystem.sunColour[2] = 1;
    run("sun_red_up");
    run("sun_red_up", true, true);
    run("sun_red_up", false);
    run("sun_blue_down");
    run("sun_blue_down", false);
    EXPECT_EQ(weatherSystem.sunColour[0], 255);
    EXPECT_EQ(weatherSystem.sunColour[2], 0);
    // The shift outlives the next lighting update: noon's sun plus the shift.
    weatherSystem.updateLighting(43200.0);
    const int noonRed = weatherSystem.sunColour[0];
    weatherSystem.sunColourShift[0] = 0;
    weatherSystem.updateLighting(43200.0);
    EXPECT_EQ(noonRed, std::min(255, weatherSystem.sunColour[0] + 1));
    weatherSystem.sunColourShift[2] = 0;
}

TEST_F(GameViewCommandsTest, WalkSpeedKeysScaleTheLookSensitivityOnFreshPresses)
{
    EXPECT_EQ(keymap.findCommand("walkspeed_increase"), nullptr);
    const float start = pointerState.lookSensitivity;
    run("walkspeed_increase");
    run("walkspeed_increase", false);
    run("walkspeed_increase", true, true);
    EXPECT_FLOAT_EQ(pointerState.lookSensitivity, start * 1.25f);
    run("walkspeed_decrease");
    EXPECT_FLOAT_EQ(pointerState.lookSensitivity, start);
}

} // namespace
