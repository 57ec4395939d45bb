/*
 * Answers the game view's questions about the running game and carries out its orders, passing
 * them on to the avatar control, camera, physics, magic and other systems. Those systems are
 * reached through global pointers that may be null, so queries fall back to a neutral value and
 * orders do nothing. Angles go to the view and then to the avatar control, or straight to the
 * camera controller when there is no control. While a scripted camera controller is attached it
 * supplies the target mode and flags, and the chosen target is held in followed_ until the choice
 * is cancelled or the controller dropped.
 */
#include "shell/GameViewWorld.h"

#include <cstring>

#include "core/CrashBox.h"
#include "effects/Poof.h"
#include "effects/WeatherSystem.h"
#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "motion/physics/GlobalPhysics.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/collision/TraceMovement.h"
#include "motion/supports/SteerableVehicle.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/CombatSystemQueries.h"
#include "npc/NewPathfinder.h"
#include "npc/NPCRecord.h"
#include "platform/win/Input.h"
#include "platform/win/Timer.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/MousePointer.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameTime.h"
#include "talk/GlobalFlags.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/TypeNameManager.h"

namespace {

constexpr std::uint32_t NpcFlagBusy = 0x20;

// Null before the application or its world view exists. Callers test it and use 0, or a scale of
// 1, in its place.
WorldView* view()
{
    return gameApp ? gameApp->worldView : nullptr;
}

} // namespace

// Falls back to a state owned by this object, so the returned reference is valid even before the
// application has one.
ViewState& GameViewWorld::viewState()
{
    return gameApp && gameApp->viewState ? *gameApp->viewState : ownViewState_;
}

// The avatar control steers the avatar's body, or the view itself while no body stands in the
// world, so that looking, the camera keys and the key map work from the first frame.
bool GameViewWorld::hasControlledObject()
{
    return gameApp && avatarControl;
}

bool GameViewWorld::drivesSupport()
{
    return SteerableVehicle::boardedByAvatar() != nullptr;
}

// The vehicle's own driver is handed back to it, so the one who leaves is whoever it holds as
// driver.
void GameViewWorld::leaveSupportAsDriver()
{
    if (SteerableVehicle* vehicle = SteerableVehicle::boardedByAvatar())
        vehicle->boardOrLeave(vehicle->driver.get(), true);
}

bool GameViewWorld::stopSteering()
{
    return avatarControl && avatarControl->getUp(true);
}

bool GameViewWorld::avatarScriptHeld()
{
    const NPCRecord* avatar = getNpcRecord(0);
    return avatar && avatar->isScriptHeld();
}

bool GameViewWorld::avatarBusy()
{
    const NPCRecord* avatar = getNpcRecord(0);
    return avatar && (avatar->flags & NpcFlagBusy);
}

bool GameViewWorld::avatarHasCombatant()
{
    return combatSystem && combatSystem->getCombatant(0);
}

bool GameViewWorld::avatarPlayerControlled()
{
    return combatSystem && isAvatarPlayerControlled(*combatSystem);
}

float GameViewWorld::viewYaw()
{
    return view() ? view()->yaw() : 0.0f;
}

float GameViewWorld::viewPitch()
{
    return view() ? view()->pitch() : 0.0f;
}

void GameViewWorld::setViewYaw(float yaw)
{
    if (view())
        view()->setYaw(yaw);
}

void GameViewWorld::setViewPitch(float pitch)
{
    if (view())
        view()->setPitch(pitch);
}

int GameViewWorld::cameraMode()
{
    return view() ? view()->cameraMode() : 0;
}

// The controller's angle may differ from the view's, as restoreSavedView shows for pitch. The
// view's angle serves when there is no camera.
float GameViewWorld::controllerYaw()
{
    return gameApp && gameApp->camera ? gameApp->camera->yaw : viewYaw();
}

float GameViewWorld::controllerPitch()
{
    return gameApp && gameApp->camera ? gameApp->camera->pitch : viewPitch();
}

// The avatar control writes the camera controller's angles, which the view follows; while the
// player steers the vehicle the yaw becomes its heading instead, and the vehicle turns the camera.
void GameViewWorld::setAvatarYaw(float yaw)
{
    if (avatarControl && avatarControl->shipMode) {
        avatarControl->setYaw(yaw, false);
        return;
    }
    // The view turns at once, and the control or the camera gets the same angle so that the view
    // does not swing back when it next follows them.
    setViewYaw(yaw);
    if (avatarControl)
        avatarControl->setYaw(yaw, false);
    else if (gameApp && gameApp->camera)
        gameApp->camera->yaw = yaw;
}

// Pitch has no exception for steering a vehicle: the view is tilted in that case too.
void GameViewWorld::setAvatarPitch(float pitch)
{
    setViewPitch(pitch);
    if (avatarControl)
        avatarControl->setPitch(pitch);
    else if (gameApp && gameApp->camera)
        gameApp->camera->pitch = pitch;
}

bool GameViewWorld::controlLocked()
{
    return avatarControl && avatarControl->locked();
}

void GameViewWorld::clearMouseForward()
{
    if (avatarControl)
        avatarControl->clearMouseForward();
}

void GameViewWorld::setMouseMovement(const GumpEvent& event, bool on)
{
    if (!avatarControl)
        return;
    if (on)
        avatarControl->onRightPress(event);
    else
        avatarControl->onRightRelease(event);
}

bool GameViewWorld::mouseLookPress(const GumpEvent& event)
{
    return avatarControl && avatarControl->onLookPress(event);
}

bool GameViewWorld::mouseLookRelease(const GumpEvent& event)
{
    return avatarControl && avatarControl->onLookRelease(event);
}

void GameViewWorld::stopAvatar()
{
    if (avatarControl)
        avatarControl->stopAvatar(false);
}

CameraController* GameViewWorld::camera()
{
    return gameApp ? gameApp->camera : nullptr;
}

bool GameViewWorld::savedCameraView()
{
    const CameraController* held = camera();
    return held && held->savedView();
}

// Does nothing without a camera or a saved view. The saved yaw is used as it is, but the saved
// pitch must first be converted to the controller pitch that produces it.
void GameViewWorld::restoreSavedView()
{
    CameraController* held = camera();
    const CameraController::SavedView* saved = held ? held->savedView() : nullptr;
    if (!saved)
        return;
    // The saved angles are the view's; the controller's pitch is the one that shows it.
    const float pitch = held->pitchShowing(saved->pitch);
    if (avatarControl) {
        avatarControl->setYaw(saved->yaw, true);
        avatarControl->setPitch(pitch);
    } else {
        held->yaw = saved->yaw;
        held->pitch = pitch;
    }
    // Logs the saved view's pitch, not the converted pitch that was handed to the control.
    logMessage("camera: avatar control takes the saved view, yaw %.3f pitch %.3f", saved->yaw, saved->pitch);
}

bool GameViewWorld::hasScriptedController()
{
    CameraController* held = camera();
    return held && held->scriptedController;
}

void GameViewWorld::setCursorFlag(bool on)
{
    if (avatarControl)
        avatarControl->cursorFlag = on;
}

bool GameViewWorld::cursorFlag()
{
    return avatarControl && avatarControl->cursorFlag;
}

bool GameViewWorld::storyFlag(int n)
{
    return GlobalFlags::get(n) != 0;
}

void GameViewWorld::endScriptedControl()
{
    if (CameraController* held = camera())
        held->endScriptedControl();
}

// The result 0 stands for no scripted controller, so the camera is dereferenced only after the
// check has shown that it exists.
int GameViewWorld::cameraTargetMode()
{
    return hasScriptedController() ? camera()->scriptedController->targetMode() : 0;
}

// Without a scripted controller the flags are 0, and with these pickTarget chooses neither an item
// nor a marker.
std::uint32_t GameViewWorld::cameraTargetFlags()
{
    if (!hasScriptedController())
        return 0u;
    const CameraController& held = *camera();
    return held.scriptedController->targetFlags(held.scriptedMode);
}

// The controller is told of the cancellation while it is still attached, and is detached
// afterwards. The mode is set to 1 before the call, so cancelled() already runs with it. The
// followed item is let go last.
void GameViewWorld::dropScriptedController()
{
    CameraController* held = camera();
    ScriptedCameraControl* control = held ? held->scriptedController : nullptr;
    if (!control)
        return;
    held->scriptedMode = 1;
    control->cancelled();
    held->scriptedController = nullptr;
    followed_.release();
}

// The trigger is fired on the map's marker item, so without a live marker the script does not run.
void GameViewWorld::fireDragTrigger(int script)
{
    Item* marker = gameApp ? gameApp->mapMarker.get() : nullptr;
    if (Item::isLive(marker) && triggerSystem)
        triggerSystem->triggerItem(marker, script, 0);
}

// The target is remembered even when no scripted controller is there to be told of it.
void GameViewWorld::targetChosen(Item* item)
{
    followed_ = item;
    if (hasScriptedController())
        camera()->scriptedController->targetChosen(item);
}

// Differs from dropScriptedController in that the controller stays attached and the mode is left
// as it was.
void GameViewWorld::cancelTargetChoice()
{
    followed_.release();
    if (hasScriptedController())
        camera()->scriptedController->cancelled();
}

Item* GameViewWorld::pickedItem()
{
    return viewState().getPickedItem();
}

// A picked element decides the answer even if it belongs to no item, in which case the result is
// null. The picked item is consulted only when there is no element.
Item* GameViewWorld::elementItemUnderPointer()
{
    const Element* element = viewState().getPickedElement();
    return element ? element->item : viewState().getPickedItem();
}

void GameViewWorld::useItem(Item* item)
{
    if (Item::isLive(item))
        item->use(avatarItem());
}

void GameViewWorld::releaseItemMotion(Item* item)
{
    if (Item::isLive(item))
        item->releaseMotion();
}

void GameViewWorld::stopItemMotion(Item* item)
{
    if (Item::isLive(item))
        item->stopMotion();
}

void GameViewWorld::registerOnSupport(Item* item)
{
    if (Item::isLive(item))
        ItemHandle(item).touchSupportBelow();
}

// Visibility and cursor mode change together: 1 when shown, 0 when hidden.
void GameViewWorld::setPointerVisible(bool visible)
{
    if (!gameApp || !gameApp->pointer)
        return;
    gameApp->pointer->visible = visible;
    gameApp->pointer->cursorMode = visible ? 1 : 0;
}

namespace {

// A point of the view's coordinates in the game window's client pixels.
win::POINT windowPoint(const WorldView* worldView, int x, int y)
{
    // Adding 0.5 before the cast rounds to the nearest pixel for coordinates of zero or more. With
    // a scale of 1.25, x = 10 gives 12.5, then 13. Without a view the scale is 1 and the point is
    // unchanged.
    const float sx = worldView ? worldView->scaleX() : 1.0f;
    const float sy = worldView ? worldView->scaleY() : 1.0f;
    return {static_cast<int>(static_cast<float>(x) * sx + 0.5f), static_cast<int>(static_cast<float>(y) * sy + 0.5f)};
}

} // namespace

void GameViewWorld::pointerMoved(int x, int y)
{
    if (!gameApp || !gameApp->pointer)
        return;
    MousePointer& pointer = *gameApp->pointer;
    if (!gameApp->getWindow()) {
        pointer.onMouseMove(x, y);
        return;
    }
    // The window's move captures the mouse while the pointer is hidden and releases it outside the
    // client area (tested in the window's pixels); the pointer keeps the view's coordinates.
    const win::POINT point = windowPoint(view(), x, y);
    // The first call leaves the pointer with window pixels, so the second puts the view's
    // coordinates back. It is skipped when the first reports false.
    if (pointer.onMouseMove(gameApp->getWindow(), point.x, point.y))
        pointer.onMouseMove(x, y);
}

// Goes from view coordinates to client pixels and then to screen pixels, which is what the system
// cursor is set in.
void GameViewWorld::moveSystemCursor(int x, int y)
{
    if (!gameApp || !gameApp->getWindow())
        return;
    win::POINT point = windowPoint(view(), x, y);
    win::clientToScreen(gameApp->getWindow(), &point);
    win::setCursorPos(point.x, point.y);
}

// Steers the object the avatar control holds, or the avatar's item when it holds none. Without a
// movement controller on that item the call has no effect.
void GameViewWorld::steerMovement(float yaw, float pitch)
{
    Item* controlled = avatarControl && avatarControl->controlledObject() ? avatarControl->controlledObject() : avatarItem();
    if (QOMovementCon* controller = Item::isLive(controlled) ? QOMovementCon::controllerOf(ItemHandle(controlled)) : nullptr) {
        controller->setTargetYaw(yaw, -1, false);
        controller->setTargetPitch(pitch);
    }
}

void GameViewWorld::cancelPathfinder()
{
    NewPathfinder::cancelActive();
}

bool GameViewWorld::avatarWalksPath()
{
    const NPCRecord* avatar = getNpcRecord(0);
    return avatar && avatar->moverCount != 0;
}

void GameViewWorld::startAvatarPathfind(const Vector3& target)
{
    // A run (move mode 1) that arrives within 50 units, one search step a frame.
    new NewPathfinder(PathRequest{.npc = 0,
                                  .goalX = target.x,
                                  .goalY = target.y,
                                  .goalZ = target.z,
                                  .moveMode = 1,
                                  .arrivalDistance = 50.0f,
                                  .searchBatch = 1,
                                  .searchBudget = 1000});
}

// False also when there is no combat system.
bool GameViewWorld::inCombat()
{
    return combatSystem && combatSystem->isAvatarInCombat();
}

bool GameViewWorld::combatTargetInFastArea()
{
    return combatSystem && combatSystem->getTargetItem() != nullptr;
}

void GameViewWorld::followItem(Item* item)
{
    followed_ = item;
}

// True means that the movement was stopped before reaching the end, with the stopping point in
// stop. A free path returns false and leaves stop equal to the end. Without physics stop is not
// written, so it should be read only after a true result.
bool GameViewWorld::traceRay(const Vector3& from, const Vector3& to, Vector3& stop)
{
    if (!globalPhysics)
        return false;
    stop = traceMovement(globalPhysics->collisionWorld(), from, to, 1.0f, 0);
    return stop != to;
}

Vector3 GameViewWorld::eyePosition()
{
    return view() ? view()->eye() : Vector3();
}

// Pulls the picked point back towards the eye by the hold radius, so that a held item does not
// sink into what was picked. With a radius of 100 and a point 500 away the factor is 0.8, giving a
// point 400 from the eye.
Vector3 GameViewWorld::holdPoint()
{
    const Vector3 eye = eyePosition();
    const Vector3 picked = viewState().getPickedPoint();
    const Vector3 ray = picked - eye;
    const float length = ray.length();
    // A point nearer than the radius is returned as it is, since pulling it back would put it
    // behind the eye. This also keeps a zero length out of the division below.
    if (length <= holdRadius())
        return picked;
    return eye + ray * ((length - holdRadius()) / length);
}

// An index outside 0 to OverlayCount - 1 gives null, as does a missing view.
ScreenOverlay* GameViewWorld::screenOverlay(int index)
{
    WorldView* worldView = view();
    return worldView && index >= 0 && index < WorldView::OverlayCount ? &worldView->overlay(index) : nullptr;
}

void GameViewWorld::stopItemEffects(Item* item)
{
    if (Item::isLive(item))
        Poof::stopEffectsOnItem(ItemHandle(item));
}

// The capped frame step is what the tooltip timers add up, so one long frame cannot use up a whole
// delay beyond that cap.
std::uint32_t GameViewWorld::frameMs()
{
    return cappedFrameStep;
}

bool GameViewWorld::typeName(int type, char* buffer, int size)
{
    if (!typeNameManager || size <= 0)
        return false;
    // getName is not told the buffer's size, so the length is checked first. A 256 byte buffer
    // takes names of up to 255 characters, which leaves room for the terminator. A name that is
    // too long is refused, not shortened.
    const int length = typeNameManager->getNameLength(type);
    if (length <= 0 || length >= size)
        return false;
    if (!typeNameManager->getName(type, buffer))
        return false;
    buffer[length] = '\0';
    return true;
}

Item* GameViewWorld::avatarItem()
{
    return gameApp ? gameApp->getAvatar() : nullptr;
}

void GameViewWorld::sendUsecodeEvent(Item* item, int event, Item* other)
{
    ::sendUsecodeEvent(item, event, other, 0, 0);
}

bool GameViewWorld::wizardEyeActive()
{
    return magicManager && magicManager->findActiveSpellByCaster(MagicManager::WizardEye, getNpcItem(0));
}

// Looks the spell up again, so it can be called when no wizard eye is active and then does
// nothing.
void GameViewWorld::endWizardEye()
{
    ActiveSpellEntry* entry =
        magicManager ? magicManager->findActiveSpellByCaster(MagicManager::WizardEye, getNpcItem(0)) : nullptr;
    if (Spell* eye = entry ? entry->getSpell() : nullptr)
        eye->terminate();
}

void GameViewWorld::flushAvatarSpells()
{
    if (magicManager)
        magicManager->endAvatarSpells();
}

void GameViewWorld::strengthenWind(int amount)
{
    weatherSystem.gust(amount);
}

void GameViewWorld::toggleStorms()
{
    weatherSystem.toggleStorm();
}

// The cheat flight: flying is the no-collision ability with the FLY travel type.
void GameViewWorld::toggleAvatarFlying()
{
    Item* controlled = avatarItem();
    QOMovementCon* controller = Item::isLive(controlled) ? QOMovementCon::controllerOf(ItemHandle(controlled)) : nullptr;
    if (!controller)
        return;
    // The state is read before anything is changed, and both calls below use this old value: a
    // flying avatar gets walking and collisions back, while a walking one gets FLY with collisions
    // off.
    const bool flying = (controller->abilities() & QOMovementCon::NoCollis) != 0;
    controller->setDefaultTravelAnimations();
    controller->setTravelType(flying ? QOMovementCon::WALK : QOMovementCon::FLY, true);
    controller->setCollisionOff(!flying);
}

// One instance is made at the first call and shared from then on, so the followed item and the
// fallback view state are the same for whoever asks.
GameViewWorld& gameViewWorld()
{
    static GameViewWorld world;
    return world;
}
