/*
 * Answers the avatar control's questions about the camera, keyboard, settings, key map and clock,
 * and carries out its requests for walks, turns, triggers and bed searches. The class keeps no
 * data of its own: its methods read or change program-wide objects at the moment of the call,
 * through one shared instance. Where such an object may be missing, it is tested first, and the
 * answer is then a neutral value or nothing happens. Keyboard questions go through the input
 * layer's key state, whose high bit means held down and whose lowest bit means toggled.
 */
#include "shell/GameAvatarControlWorld.h"

#include <cstring>

#include "Gumps/GumpEvent.h"
#include "platform/win/Input.h"
#include "scene/CameraController.h"
#include "scene/ViewState.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameViewGump.h"
#include "shell/KeyNames.h"
#include "shell/KeymapManager.h"
#include "shell/GameTime.h"
#include "shell/WorldClock.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/NewPathfinder.h"
#include "scene/Element.h"
#include "ui/InterfaceBar.h"
#include "usecode/MeshAttachPoint.h"
#include "usecode/TriggerSystem.h"
#include "usecode/TurnToAngleProcess.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace gameavatarcontrolworld {

bool keyDown(int virtualKey)
{
    // Only the high bit means that the key is down. The lowest bit is the toggle state and can be
    // set while the key is up, so testing the whole value against zero would be wrong.
    return (win::getKeyState(virtualKey) & 0x8000) != 0;
}

constexpr int SeatHardPoint = 133;
constexpr int SeatWalkDone = 25;
constexpr int BedBaseType = 546;
constexpr std::uint32_t InFastArea = 0x10;

} // namespace gameavatarcontrolworld

GameAvatarControlWorld& GameAvatarControlWorld::instance()
{
    // Created at the first call and kept until the program ends, so the reference may be stored.
    static GameAvatarControlWorld world;
    return world;
}

float GameAvatarControlWorld::cameraYaw()
{
    return gameApp && gameApp->camera ? gameApp->camera->yaw : 0.0f;
}

void GameAvatarControlWorld::setCameraYaw(float yaw)
{
    if (gameApp && gameApp->camera)
        gameApp->camera->yaw = yaw;
}

void GameAvatarControlWorld::setCameraPitch(float pitch)
{
    if (gameApp && gameApp->camera)
        gameApp->camera->pitch = pitch;
}

// Without a view state this is a default Vector3, which the caller cannot tell from a real picked
// point.
Vector3 GameAvatarControlWorld::aimPoint()
{
    return gameApp && gameApp->viewState ? gameApp->viewState->getPickedPoint() : Vector3();
}

int GameAvatarControlWorld::pointerMode()
{
    return gameApp && gameApp->viewState ? gameApp->viewState->getMode() : 0;
}

bool GameAvatarControlWorld::dragging()
{
    const GameViewGump* view = gameViewGump();
    return view && view->isDragging();
}

void GameAvatarControlWorld::setWorldPointer(bool on)
{
    ViewState::pointerModeFlag = on;
}

std::uint32_t GameAvatarControlWorld::heldModifiers()
{
    struct Key {
        int virtualKey;
        std::uint32_t bit;
    };
    // Each modifier has a general entry and one for each side, and the bits add up: holding the
    // left Shift key sets both ShiftHeld and LeftShift, so callers can test for either form.
    static constexpr Key keys[] = {
        {win::VK_SHIFT, GumpEvent::ShiftHeld},   {win::VK_CONTROL, GumpEvent::CtrlHeld},
        {win::VK_MENU, GumpEvent::AltHeld},      {win::VK_LCONTROL, GumpEvent::LeftCtrl},
        {win::VK_RCONTROL, GumpEvent::RightCtrl}, {win::VK_LMENU, GumpEvent::LeftAlt},
        {win::VK_RMENU, GumpEvent::RightAlt},    {win::VK_LSHIFT, GumpEvent::LeftShift},
        {win::VK_RSHIFT, GumpEvent::RightShift},
    };
    std::uint32_t held = 0;
    for (const Key& key : keys)
        if (gameavatarcontrolworld::keyDown(key.virtualKey))
            held |= key.bit;
    return held;
}

int GameAvatarControlWorld::defaultToWalking()
{
    return gameSettings.defaultToWalking.value;
}

int GameAvatarControlWorld::speedFactor()
{
    return gameSettings.speedFactor.value;
}

void GameAvatarControlWorld::registerCommand(const char* name, CommandHandler handler, int category)
{
    if (keymapManager)
        keymapManager->registerCommand(name, handler, category, "undefined");
}

int GameAvatarControlWorld::toggledKeys(const char* name)
{
    const KeyCommand* command = keymapManager ? keymapManager->findCommand(name) : nullptr;
    // The found command counts only if its name equals the asked one exactly, letter case
    // included.
    if (!command || command->name != name)
        return 0;
    int toggled = 0;
    // Counts the bindings whose key has its toggle bit set, using the low byte of the code as the
    // virtual key. Code 0 is an empty binding. Modifier bits are ignored here, unlike in
    // commandKeyDown: a command bound to two keys of which one is toggled on gives 1.
    for (const KeyBinding& binding : command->bindings)
        if (binding.code != 0 && (win::getKeyState(binding.code & 0xFF) & 1))
            ++toggled;
    return toggled;
}

bool GameAvatarControlWorld::commandKeyDown(const char* name)
{
    using gameavatarcontrolworld::keyDown;
    const KeyCommand* command = keymapManager ? keymapManager->findCommand(name) : nullptr;
    if (!command || command->name != name)
        return false;
    // One matching binding is enough. A modifier named in the binding must be held, but extra ones
    // do not prevent a match: Shift+W needs both keys, while a plain W also counts as down with
    // Shift held.
    for (const KeyBinding& binding : command->bindings)
        if (binding.code != 0 && keyDown(binding.code & 0xFF) &&
            (!(binding.code & keycode::Shift) || keyDown(win::VK_SHIFT)) &&
            (!(binding.code & keycode::Ctrl) || keyDown(win::VK_CONTROL)) &&
            (!(binding.code & keycode::Alt) || keyDown(win::VK_MENU)))
            return true;
    return false;
}

bool GameAvatarControlWorld::moveButtonDown()
{
    return gameavatarcontrolworld::keyDown(win::VK_RBUTTON);
}

void GameAvatarControlWorld::controlledObjectChanged(Item*) {}

bool GameAvatarControlWorld::seatPoint(Item* item, Vector3& point, float& turn)
{
    // The model is updated before the hard point is read from it below, so that the point is taken
    // from the model's current state.
    if (Element* model = item ? item->getElement() : nullptr)
        model->update();
    MeshAttachPoint hardPoint(item, gameavatarcontrolworld::SeatHardPoint, 0);
    // An item without this hard point is no seat; point and turn then keep the caller's values.
    if (!hardPoint.isValid())
        return false;
    point = hardPoint.getPosition();
    turn = hardPoint.getTransform().getRotationZ();
    return true;
}

bool GameAvatarControlWorld::walkAvatarTo(const Vector3& goal)
{
    PathRequest request;
    // NPC number 0 is the avatar.
    request.npc = 0;
    request.goalX = goal.x;
    request.goalY = goal.y;
    request.goalZ = goal.z;
    request.flags = 1;
    request.arrivalDistance = 50.0f;
    request.doneCallback = gameavatarcontrolworld::SeatWalkDone;
    request.searchBatch = 1;
    request.searchBudget = 2000;
    auto* walk = new NewPathfinder(request);
    walk->makeActive();
    // True means that the walk was started, not that the goal can be reached. The end of the walk
    // is reported through the callback number in doneCallback.
    return true;
}

void GameAvatarControlWorld::cancelAvatarWalk()
{
    // Names no particular walk, so it is not limited to one begun by walkAvatarTo.
    NewPathfinder::cancelActive();
}

void GameAvatarControlWorld::turnAvatarTo(float heading)
{
    startTurnToAngle(0, nullptr, heading, nullptr, 0);
}

void GameAvatarControlWorld::triggerItem(Item* item, int value)
{
    if (triggerSystem)
        triggerSystem->triggerItem(item, value, 0);
}

void GameAvatarControlWorld::setGameSpeed(int factor)
{
    gameSpeedFactor = factor;
}

void GameAvatarControlWorld::restartFrameTime(std::uint32_t ms)
{
    WorldClock::setFrameTime(ms);
}

bool GameAvatarControlWorld::worldTime(std::int32_t& day, std::uint32_t& time)
{
    // Without a clock both outputs stay as the caller left them.
    if (!worldClock)
        return false;
    day = worldClock->clock.day;
    time = worldClock->clock.timeOfDay;
    return true;
}

int GameAvatarControlWorld::currentMap()
{
    // The value -1 means that there is no item store, and so differs from map number 0.
    return currentItemStore ? currentItemStore->getMapNumber() : -1;
}

void GameAvatarControlWorld::signalRestored()
{
    // Shows the two gain signals on the bar; health and mana themselves are not changed here.
    GameViewGump* view = gameViewGump();
    if (view && view->interfaceBar) {
        view->interfaceBar->signalHealthGain();
        view->interfaceBar->signalManaGain();
    }
}

Item* GameAvatarControlWorld::nearestBed(Item* from, int radius)
{
    // Searched from the height of the body's bounds centre in the world (the item's own bounds
    // centre is in model space, which put every bed of a raised map out of the height band).
    ActivityQuery query = queryFromItem(from, 256, 17, nullptr);
    // The height has three sources: the model's world centre, the item's position when it is live
    // but has no model, and otherwise the height that queryFromItem filled in. The cast fits it to
    // the query's 16-bit field.
    if (Element* model = Item::isLive(from) ? from->getElement() : nullptr)
        query.z = static_cast<std::int16_t>(WorldPoint(model->getWorldCentre()).z);
    else if (Item::isLive(from))
        query.z = static_cast<std::int16_t>(from->getWorldPosition().z);
    Item* bed = findNearestItem(gameavatarcontrolworld::BedBaseType, radius, query);
    // The flag is tested on the single nearest bed after the search. If that bed lacks it, the
    // answer is null and no further bed is looked for.
    return bed && (bed->flags() & gameavatarcontrolworld::InFastArea) ? bed : nullptr;
}
