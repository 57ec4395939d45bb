// What a scripted camera relies on of the game around it (its hooks), run against the tests'
// stand-in and the game's own over a started game object.

#include <memory>

#include <gtest/gtest.h>

#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "scene/CameraController.h"
#include "scene/ScriptedCameraBase.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "tests/support/Contract.h"
#include "tests/shell/contracts/StartedGame.h"
#include "tests/support/ScriptedCameraStandIn.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/ScriptedCameraHooks.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace scriptedcamerahookscontract {

struct HooksSubject {
    virtual ~HooksSubject() = default;
    WorldView* view = nullptr;
    CameraController* camera = nullptr;
    // The running game; null for the stand-in.
    contract::StartedGame* game = nullptr;
    const ScriptedCameraHooks& hooks() const { return ScriptedCameraHooks::get(); }
};

struct StandInHooks : HooksSubject {
    StandInHooks()
    {
        view = &stand.view;
        camera = &stand.camera;
    }
    testsupport::ScriptedCameraStandIn stand;
};

struct GameHooks : HooksSubject {
    GameHooks()
    {
        if (!started.started())
            return;
        game = &started;
        view = started.app->worldView;
        camera = started.app->camera;
    }
    contract::StartedGame started;
};

std::unique_ptr<HooksSubject> makeHooks(contract::Side side)
{
    if (side == contract::Side::StandIn)
        return std::make_unique<StandInHooks>();
    auto game = std::make_unique<GameHooks>();
    return game->game ? std::move(game) : nullptr;
}

void theCameraIsTheViewsController(HooksSubject& s)
{
    ASSERT_TRUE(s.hooks().camera);
    EXPECT_EQ(s.hooks().camera(), s.camera);
    EXPECT_EQ(s.hooks().camera()->view(), s.view);
}

void theViewsScriptedFlagAnswersThePrevious(HooksSubject& s)
{
    ASSERT_TRUE(s.hooks().setViewScripted);
    EXPECT_FALSE(s.hooks().setViewScripted(true));
    EXPECT_TRUE(s.hooks().setViewScripted(true));
    EXPECT_TRUE(s.hooks().setViewScripted(false));
    EXPECT_FALSE(s.hooks().setViewScripted(false));
}

void heldInputAnswersWhetherItWasOn(HooksSubject& s)
{
    ASSERT_TRUE(s.hooks().holdInput);
    ASSERT_TRUE(s.hooks().restoreInput);
    const bool was = s.hooks().holdInput();
    EXPECT_FALSE(s.hooks().holdInput()) << "held already";
    s.hooks().restoreInput(true);
    EXPECT_TRUE(s.hooks().holdInput());
    s.hooks().restoreInput(was);
    EXPECT_EQ(s.hooks().holdInput(), was);
    s.hooks().restoreInput(was);
}

void theBarsModeAndSlotsAnswerThePrevious(HooksSubject& s)
{
    ASSERT_TRUE(s.hooks().setHudMode);
    ASSERT_TRUE(s.hooks().showHudSlots);
    const std::int32_t mode = s.hooks().setHudMode(2);
    EXPECT_EQ(s.hooks().setHudMode(mode), 2);
    // The slot switch follows only when the bar has slots to show; either way the answer is the
    // switch as it stood.
    const std::int32_t slots = s.hooks().showHudSlots(0);
    s.hooks().showHudSlots(slots);
    EXPECT_EQ(s.hooks().showHudSlots(slots), slots);
}

// The eye effect answers its own item, and a scripted camera given it ends the effect when the
// camera ends: its overlay and looping sound do not outlive the cut scene.
void theEyeEffectEndsWithItsCamera(HooksSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in makes no effects";
    ASSERT_TRUE(s.hooks().createEyeEffect);
    GameApp& app = *s.game->app;
    const int before = Poof::activeCount();
    auto* camera = new ScriptedCamera(s.view, 8192, 8192, 700, 0.0f, -0.5f, 400.0f, 300, 0, nullptr);
    camera->attachEyeEffect();
    // The vision overlay's world effect, at the eye; the effect the hook made carries its item.
    EXPECT_EQ(lastWorldEffectRequest().effect, 1010);
    EXPECT_EQ(lastWorldEffectRequest().variant, 5);
    EXPECT_EQ(lastWorldEffectRequest().kind, WorldEffectRequest::AtPoint);
    PoofEmitter* eye = nullptr;
    for (int index = 0; index < Poof::TableSize && !eye; ++index)
        if (PoofEmitter* emitter = Poof::tableSlot(index); emitter && emitter->active && emitter->item.get())
            eye = emitter;
    ASSERT_NE(eye, nullptr) << "the eye effect has no item";
    ASSERT_GT(Poof::activeCount(), before);
    const ItemHandle eyeItem = eye->item;
    // Frames of 100 ms (the particles step as their process does): the camera's first frame, then
    // 300 ms of its time, then time for the opening flash (60 particle ticks of 66 ms) to end on
    // its own.
    for (int frame = 0; frame < 80; ++frame) {
        app.tick(100);
        if (ScriptedCameraBase* running = s.camera->scriptedCamera())
            running->update();
        Poof::step();
    }
    ASSERT_EQ(s.camera->scriptedCamera(), nullptr) << "the camera did not end";
    EXPECT_FALSE(Item::isLive(eyeItem.get()));
    EXPECT_EQ(Poof::findEmitterOfItem(eyeItem), nullptr);
    EXPECT_EQ(Poof::activeCount(), before) << "the eye effect outlived its camera";
}

const contract::Promise<HooksSubject> promises[] = {
    {"TheCameraIsTheViewsController", theCameraIsTheViewsController},
    {"TheViewsScriptedFlagAnswersThePrevious", theViewsScriptedFlagAnswersThePrevious},
    {"HeldInputAnswersWhetherItWasOn", heldInputAnswersWhetherItWasOn},
    {"TheBarsModeAndSlotsAnswerThePrevious", theBarsModeAndSlotsAnswerThePrevious},
    {"TheEyeEffectEndsWithItsCamera", theEyeEffectEndsWithItsCamera},
};

CONTRACT_CASES(ScriptedCameraHooksContract, HooksSubject, promises, makeHooks);

} // namespace scriptedcamerahookscontract
