#include "shell/GameApp.h"

#include <cstdint>

#include "motion/SelectionManager.h"
#include "npc/AvatarControl.h"
#include "scene/CameraController.h"
#include "shell/BookKeyCommands.h"
#include "shell/CameraCommandBindings.h"
#include "shell/CameraItemDump.h"
#include "shell/CombatKeyCommands.h"
#include "shell/GameAvatarControlWorld.h"
#include "shell/GameSettings.h"
#include "shell/GameViewCommands.h"
#include "shell/GameViewGump.h"
#include "shell/KeymapManager.h"
#include "shell/MagicCommands.h"
#include "shell/SoundKeyCommands.h"
#include "talk/ConversationEntryState.h"
#include "world/ItemServices.h"

namespace {

// The selection nodes of items.
constexpr std::uint32_t selectionKind = 15;

} // namespace

void GameApp::registerCommands()
{
    if (!avatarControl)
        new AvatarControl;
    setAvatarControlWorld(&GameAvatarControlWorld::instance());
    avatarControl->init();
    // A use of an item by the avatar waits until its controller stands still; one made while a
    // conversation is starting happens at once, inside the talk.
    ItemServices::get().approachAndUse = [](Item* item, Item*) {
        return avatarControl && conversationEntryState == 0 ? avatarControl->approachAndUse(item) : -1;
    };
    // While the camera is under scripted control with a controller, every item counts as shown.
    ItemServices::get().cameraScripted = [] {
        return gameApp && gameApp->camera && gameApp->camera->isScripted() &&
               gameApp->camera->scriptedController != nullptr;
    };
    // Selection marks of kind 15 are keyed on item records.
    ItemServices::get().selected = [](const Item* item) {
        return selectionManager && selectionManager->find(reinterpret_cast<std::uintptr_t>(item), selectionKind,
                                                          SelectionManager::AnyTag, 0xFFFF) != nullptr;
    };
    ItemServices::get().forgetSelection = [](const Item* item) {
        const auto key = reinterpret_cast<std::uintptr_t>(item);
        while (selectionManager) {
            SelectionManager::Node* node = selectionManager->find(key, selectionKind, SelectionManager::AnyTag, 0xFFFF);
            if (!node)
                break;
            selectionManager->unlinkFound(node);
        }
    };
    if (keymapManager)
        keymapManager->registerCommand("log_camera_items", dumpCameraItems, 10, "undefined");
    registerCameraCommands();
    registerSoundCommands();
    registerCombatCommands();
    registerGameViewCommands(keymapManager);
    registerBookCommands(keymapManager);
    registerMagicCommands(keymapManager);
    if (GameViewGump* view = gameViewGump()) {
        view->barMode = gameSettings.showGui.value;
        view->displayMetrics = gameSettings.displayMetrics.value;
        view->tooltipDelay = static_cast<std::uint32_t>(gameSettings.tooltipDelayTime.value);
        view->tooltipDisplay = static_cast<std::uint32_t>(gameSettings.tooltipDisplayTime.value);
        view->keyboardMouseDistance = gameSettings.keyboardMouseDistance.value;
        view->initInterface(keymapManager);
    }
}
