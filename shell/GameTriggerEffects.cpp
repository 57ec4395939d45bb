// The trigger effects' hooks on the running game: lighting, the view's roll and the bar's sounds;
// and the treasure presentation's: the avatar's readiness, the view's clipping and the circling
// camera. Services not in the game yet stay unbound (noted once, or nothing, when asked for).

#include "shell/GameTriggerEffects.h"

#include "motion/movement/QOMovementCon.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/CameraController.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "ui/InterfaceBar.h"
#include "ui/JournalBook.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/SpecialTreasureProcess.h"
#include "usecode/TriggerEffects.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace {

constexpr float cameraPitch = 0.1745f;
constexpr int spinMode = 4;

QOMovementCon* avatarController()
{
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    return avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
}

void installTreasureHooks()
{
    SpecialTreasureHooks& hooks = SpecialTreasureHooks::get();
    hooks.avatarReady = [] {
        const NPCRecord* avatar = getNpcRecord(0);
        const QOMovementCon* controller = avatarController();
        return avatar && avatar->moverCount == 0 && controller && controller->isIdle();
    };
    hooks.beginShowing = [] {
        if (QOMovementCon* controller = avatarController()) {
            controller->resetCommands(true);
            controller->beginAnimationOverride();
        }
    };
    hooks.endShowing = [] {
        if (QOMovementCon* controller = avatarController())
            controller->endAnimationOverride();
    };
    hooks.displayPoint = [] {
        Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
        if (!avatar)
            return Vector3();
        const Vector3 facing = -Vector3(0.0f, 1.0f, 0.0f).rotated(avatar->getOrientation());
        return Vector3::fromPosition(avatar->getWorldPosition()) + facing * 25.0f + Vector3(0.0f, 0.0f, 84.0f);
    };
    hooks.clipDistances = [](float* far, float* middle) {
        if (gameApp && gameApp->worldView) {
            *far = gameApp->worldView->farClip();
            *middle = gameApp->worldView->middleClip();
        }
    };
    hooks.setClipDistances = [](float far, float middle) {
        if (gameApp && gameApp->worldView) {
            gameApp->worldView->setFarClipDistance(far);
            gameApp->worldView->setMiddleClipDistance(middle);
        }
    };
    hooks.startCamera = [] {
        Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
        WorldView* view = gameApp ? gameApp->worldView : nullptr;
        if (!avatar || !view)
            return;
        const WorldPoint at = avatar->getWorldPosition();
        auto* camera = new ScriptedCamera(view, at.x, at.y, at.z, view->yaw(), cameraPitch,
                                          static_cast<float>(view->getCameraDistance()), 0, 0, avatar);
        camera->setMode(spinMode, 6.0f, -0.3f);
    };
    hooks.endCamera = [] {
        if (gameApp && gameApp->camera && ScriptedCamera::running())
            gameApp->camera->deleteScriptedCamera(true);
    };
}

} // namespace

void installTriggerEffectHooks()
{
    installTreasureHooks();
    TriggerEffectHooks& hooks = TriggerEffectHooks::get();
    hooks.relightView = [] {
        if (lightManager)
            lightManager->invalidateViewLighting(true, 0);
    };
    hooks.setViewRoll = [](float radians) {
        if (gameApp && gameApp->worldView)
            gameApp->worldView->setRoll(radians);
    };
    hooks.avatarInCombat = [] { return combatSystem && combatSystem->isAvatarInCombat(); };
    // The combat-mode key once, as the key map's "enter_combat" gives it.
    hooks.pressCombatKey = [] {
        if (avatarControl)
            avatarControl->requestWeaponToggle();
        else if (combatSystem)
            combatSystem->toggleAvatarWeapon();
    };
    hooks.openJournal = [] { openJournal(); };
    hooks.setInterfaceSounds = [](bool on) {
        GameViewGump* view = gameViewGump();
        if (view && view->interfaceBar)
            view->interfaceBar->setSoundsEnabled(on);
    };
}
