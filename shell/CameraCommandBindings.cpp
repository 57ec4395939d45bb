/*
 * Gives the camera controller's commands their key handlers. A handler is passed just the event
 * and not which command it serves, so one function is built per table index at compile time, and
 * it looks its command up again when the key is pressed. Registration needs the key map to exist,
 * and does nothing without it.
 */
#include "shell/CameraCommandBindings.h"

#include <array>
#include <utility>

#include "Gumps/GumpEvent.h"
#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "shell/KeymapManager.h"

namespace {

constexpr int CameraCategory = 4;
constexpr std::size_t CommandCount = 23;

// The key handler of camera command index: the event's modifier word carries the key flags.
template <std::size_t index>
int runCameraCommand(const void* event)
{
    if (!gameApp || !gameApp->camera || !event)
        return 0;
    const CameraController::Command& command = CameraController::commands()[index];
    const auto& key = *static_cast<const GumpEvent*>(event);
    CameraController* camera = gameApp->camera;
    (camera->*command.handler)(key.modifiers);
    return 1;
}

template <std::size_t... I>
constexpr std::array<KeyCommandHandler, sizeof...(I)> makeHandlers(std::index_sequence<I...>)
{
    return {&runCameraCommand<I>...};
}

constexpr auto handlers = makeHandlers(std::make_index_sequence<CommandCount>());

} // namespace

void registerCameraCommands()
{
    // The handlers are built for a fixed count; a table of another size registers nothing, so no
    // index can run past either list.
    if (!keymapManager || CameraController::commands().size() != CommandCount)
        return;
    for (std::size_t i = 0; i < CommandCount; ++i) {
        const char* name = CameraController::commands()[i].name;
        const KeyCommand* known = keymapManager->findCommand(name);
        keymapManager->registerCommand(name, handlers[i], known ? known->category : CameraCategory, "undefined");
    }
}
