#include "shell/GameAvatarControlWorld.h"

#include <cstring>

#include "Gumps/GumpEvent.h"
#include "platform/win/Input.h"
#include "scene/CameraController.h"
#include "scene/ViewState.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameViewGump.h"
#include "shell/KeymapManager.h"

namespace {

bool keyDown(int virtualKey)
{
    return (win::getKeyState(virtualKey) & 0x8000) != 0;
}

} // namespace

GameAvatarControlWorld& GameAvatarControlWorld::instance()
{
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

std::uint32_t GameAvatarControlWorld::heldModifiers()
{
    struct Key {
        int virtualKey;
        std::uint32_t bit;
    };
    static constexpr Key keys[] = {
        {win::VK_SHIFT, GumpEvent::ShiftHeld},   {win::VK_CONTROL, GumpEvent::CtrlHeld},
        {win::VK_MENU, GumpEvent::AltHeld},      {win::VK_LCONTROL, GumpEvent::LeftCtrl},
        {win::VK_RCONTROL, GumpEvent::RightCtrl}, {win::VK_LMENU, GumpEvent::LeftAlt},
        {win::VK_RMENU, GumpEvent::RightAlt},    {win::VK_LSHIFT, GumpEvent::LeftShift},
        {win::VK_RSHIFT, GumpEvent::RightShift},
    };
    std::uint32_t held = 0;
    for (const Key& key : keys)
        if (keyDown(key.virtualKey))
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
    if (!command || command->name != name)
        return 0;
    int toggled = 0;
    for (const KeyBinding& binding : command->bindings)
        if (binding.code != 0 && (win::getKeyState(binding.code & 0xFF) & 1))
            ++toggled;
    return toggled;
}
