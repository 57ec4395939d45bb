// The scripted camera's hooks on the running game, and the scripted camera moves the steerable
// vehicle asks for.

#include "shell/GameCameraWorld.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "core/GameState.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "motion/supports/VehicleHooks.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/CameraController.h"
#include "scene/ViewState.h"
#include "shell/GameApp.h"
#include "shell/GameTime.h"
#include "shell/GameViewGump.h"
#include "ui/InterfaceBar.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/ScriptedCameraHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/fastarea/FastArea.h"

namespace gamescriptedcamera {

// The world effect of the scripted camera's eye: the vision overlay.
constexpr int EyeEffect = 1010;
constexpr int EyeEffectVariant = 5;

InterfaceBar* bar()
{
    GameViewGump* view = gameViewGump();
    return view ? view->interfaceBar : nullptr;
}

void updateFastArea()
{
    // While the game shuts down the fast area stays unbound: its maps are about to be freed.
    if (fastArea && gameApp && gameApp->worldView && gameMode != GameModeShuttingDown)
        fastArea->update(gameApp->worldView, gameApp->currentMap, false, true);
}

} // namespace gamescriptedcamera

void installScriptedCameraHooks()
{
    ScriptedCameraHooks& hooks = ScriptedCameraHooks::get();
    hooks.camera = [] { return gameApp ? gameApp->camera : nullptr; };
    hooks.stopAvatar = [] {
        if (UsecodeWorld* world = usecodeWorld())
            world->stopAvatar();
    };
    hooks.setViewScripted = [](bool on) {
        return gameApp && gameApp->viewState ? gameApp->viewState->setScripted(on) : false;
    };
    hooks.holdInput = [] {
        GameViewGump* view = gameViewGump();
        if (!view)
            return true;
        view->prepareForCutscene();
        view->closeContainerGumps();
        return view->setInputEnabled(0) != 0;
    };
    hooks.restoreInput = [](bool on) {
        if (GameViewGump* view = gameViewGump())
            view->setInputEnabled(on ? 1 : 0);
    };
    hooks.avatarScriptHeld = [] { return npcTable[0].isScriptHeld(); };
    hooks.setHudMode = [](std::int32_t mode) -> std::int32_t {
        return gamescriptedcamera::bar() ? gamescriptedcamera::bar()->setMode(mode) : 0;
    };
    hooks.showHudSlots = [](std::int32_t on) -> std::int32_t {
        return gamescriptedcamera::bar() ? gamescriptedcamera::bar()->showSlots(on != 0) : 0;
    };
    hooks.setCutsceneListener = [](bool on) {
        if (soundManager)
            soundManager->setCutsceneListener(on);
    };
    hooks.refreshFastArea = gamescriptedcamera::updateFastArea;
    hooks.updateFastArea = gamescriptedcamera::updateFastArea;
    hooks.realFrameMs = [] { return cappedFrameStep; };
    // The eye effect's item: the camera destroys it as it ends, which ends the effect.
    hooks.createEyeEffect = [](const Vector3& at) -> Item* {
        float defaults[12];
        std::fill(defaults, defaults + 12, -1.0f);
        PoofEmitter* effect = createWorldEffectAtPoint(gamescriptedcamera::EyeEffect,
                                                       gamescriptedcamera::EyeEffectVariant, at, defaults);
        return effect ? effect->item.get() : nullptr;
    };
    // Poison waits while a scripted camera holds the view.
    CombatSystem::cameraOverride = [] { return gameApp && gameApp->camera && gameApp->camera->isOverrideActive(); };
    CameraController::setScriptedCameraLoader(
        [](WorldView* view, std::FILE* file) -> ScriptedCameraBase* { return ScriptedCamera::load(view, file); });

    // The vehicle's boarding and leaving glide the camera; leaving ends a running move early.
    VehicleHooks& vehicle = VehicleHooks::get();
    vehicle.startScriptedCamera = [](std::int32_t milliseconds, const Vector3& target, float yaw, float pitch,
                                     float distance) {
        if (!gameApp || !gameApp->worldView)
            return;
        new ScriptedCamera(gameApp->worldView, static_cast<int>(target.x), static_cast<int>(target.y),
                           static_cast<int>(target.z), yaw, pitch, distance, milliseconds, ScriptedCamera::Moving,
                           nullptr);
    };
    vehicle.scriptedCameraRunning = [] { return ScriptedCamera::running() != nullptr; };
    vehicle.endScriptedCamera = [] {
        if (ScriptedCamera* camera = ScriptedCamera::running()) {
            camera->restoreState();
            gameApp->camera->setScriptedCamera(nullptr);
            camera->clear();
            delete camera;
        }
    };
}
