/*
 * Runs one frame's manager updates through a table of function pointers. FrameSteps::game fills
 * the table with calls on the game's globals, updateGame goes through it in a fixed order, and
 * setFrameSteps swaps it as a whole. The steps take no arguments and read the global managers at
 * the moment they run, so a manager may appear or go between frames. Steps that use gameApp
 * unchecked rely on updateGame leaving early when there is none.
 */
#include "shell/FrameUpdate.h"

#include <utility>

#include "audio/movie/MoviePlayer.h"
#include "audio/SfxDatabase.h"
#include "audio/SoundManager.h"
#include "core/BackgroundLoader.h"
#include "core/GameState.h"
#include "effects/WeatherSystem.h"
#include "motion/supports/MovingSupport.h"
#include "scene/ScriptedCameraBase.h"
#include "npc/ActivityScheduleTable.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/HighwayManager.h"
#include "scene/CameraController.h"
#include "scene/LightManager.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/SaveGameManager.h"
#include "shell/SaveRoundTrip.h"
#include "shell/ScriptedInput.h"
#include "shell/WorldClock.h"
#include "shell/GameViewGump.h"
#include "shell/debug/FrameMetrics.h"
#include "ui/ItemAnchoredGump.h"
#include "usecode/HintManager.h"
#include "usecode/TriggerSystem.h"
#include "world/GameMap.h"

namespace {

FrameSteps steps = FrameSteps::game();

// The per-frame update of a manager that may not exist.
template <auto& manager>
void updateIfPresent()
{
    // The template takes a reference to the global pointer, not its value, so the pointer is read
    // afresh on each call.
    if (manager)
        manager->update();
}

} // namespace

FrameSteps FrameSteps::game()
{
    // The members start as null and updateGame calls them untested, so a step added to the struct
    // must be given a function here as well.
    FrameSteps game{};
    game.moviePlaying = [] { return moviePlayerExists(); };
    game.hasGameObject = [] { return gameApp != nullptr; };
    game.soundHeldByTrigger = [] { return triggerSystem && triggerSystem->soundPaused(); };
    game.serviceLoaderA = [] { BackgroundLoader::serviceMeshLoader(gameSettings.meshCacheDeadTime.value); };
    game.serviceLoaderB = [] { BackgroundLoader::serviceInstanceLoader(); };
    game.resetBuildCount = [] {
        if (gameApp->currentMap)
            gameApp->currentMap->resetBuildCount();
    };
    game.highways = updateIfPresent<highwayManager>;
    game.activities = updateIfPresent<activitySchedules>;
    game.itemGumps = [] { followItemGumps(ItemAnchoredGump::topRoot()); };
    game.combat = [] {
        if (combatSystem)
            combatSystem->update(frameStep);
    };
    game.avatarControl = [] {
        // The leading colons are needed: inside this member function the bare name means the step
        // FrameSteps::avatarControl, not the global. The same holds for frameMetrics below.
        if (::avatarControl)
            ::avatarControl->update(frameStep);
    };
    game.sound = updateIfPresent<soundManager>;
    game.soundEffects = [] {
        if (sfxDatabase)
            sfxDatabase->step(frameStep);
    };
    game.frameMetrics = [] { ::frameMetrics.step(); };
    game.movingSupports = [] { MovingSupport::updateAll(static_cast<float>(frameStep)); };
    game.hints = updateIfPresent<hintManager>;
    game.settleItems = [] {
        if (gameApp->camera)
            gameApp->camera->settleItems();
    };
    // A player's request first; else the test seam's save and load, at the same moment.
    game.saveRequests = [] {
        if (!SaveGameManager::serveRequests())
            SaveRoundTrip::serve(ScriptedInput::pacedTime());
    };
    game.camera = [] {
        if (gameApp->camera)
            gameApp->camera->update();
    };
    game.weather = [] {
        // The time of day comes from the world clock, so without one the weather is not updated.
        if (worldClock)
            weatherSystem.update(worldClock->clock.timeOfDay);
    };
    game.lights = updateIfPresent<lightManager>;
    game.render = [] { gameApp->render(); };
    // The scripted camera may end and delete itself in its step.
    game.scriptedCamera = [] {
        if (gameApp->camera)
            if (ScriptedCameraBase* scripted = gameApp->camera->scriptedCamera())
                scripted->update();
    };
    game.speedWarnings = [] {
        if (GameViewGump* view = gameViewGump()) {
            // The view receives these by position: polygons, mesh count, mesh memory.
            const bool conditions[3] = {polygonWarning != 0, meshCountWarning != 0, meshMemoryWarning != 0};
            view->updateSpeedWarnings(gameSettings.warnSpeedLimits.value != 0, conditions);
        }
    };
    return game;
}

FrameSteps setFrameSteps(const FrameSteps& replacement)
{
    // The replacement must have every member set. A test can keep the answer and pass it back to
    // restore the earlier steps.
    return std::exchange(steps, replacement);
}

void updateGame()
{
    // While a movie plays, the whole update is skipped, drawing and save requests included.
    if (steps.moviePlaying() || !steps.hasGameObject())
        return;

    steps.serviceLoaderA();
    steps.serviceLoaderB();
    steps.resetBuildCount();

    steps.highways();
    steps.activities();
    steps.itemGumps();
    steps.combat();
    steps.avatarControl();

    // Both sound steps are skipped together when sound is switched off or a trigger holds it; the
    // rest of the frame goes on.
    if (soundSwitch && !steps.soundHeldByTrigger()) {
        steps.sound();
        steps.soundEffects();
    }

    steps.frameMetrics();
    steps.movingSupports();
    steps.hints();
    steps.settleItems();
    steps.saveRequests();
    steps.camera();
    steps.weather();
    steps.lights();
    // Drawing comes after the camera, weather and lights steps, so the frame shows this update's
    // values.
    steps.render();
    steps.scriptedCamera();
    steps.speedWarnings();
}
