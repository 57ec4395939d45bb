/*
 * Connects the steerable vehicle's heads-up hooks to the interface bar. Installing fills three
 * callbacks in the shared VehicleHooks, and each finds the bar afresh when it fires, so
 * installation does not need a game view yet.
 */
#include "shell/GameVehicleHooks.h"

#include "motion/supports/VehicleHooks.h"
#include "shell/GameViewGump.h"
#include "ui/InterfaceBar.h"

namespace gamevehiclehooks {

// The game view's bar, looked up when needed (never kept).
InterfaceBar* bar()
{
    GameViewGump* view = gameViewGump();
    return view ? view->interfaceBar : nullptr;
}

} // namespace gamevehiclehooks

void installGameVehicleHooks()
{
    VehicleHooks& hooks = VehicleHooks::get();
    hooks.setHudMode = [](std::int32_t mode) -> std::int32_t {
        return gamevehiclehooks::bar() ? gamevehiclehooks::bar()->setMode(mode) : 0;
    };
    // With no bar the answer is true, whereas setHudMode falls back to 0.
    hooks.showHudSlots = [](bool on) {
        return gamevehiclehooks::bar() ? gamevehiclehooks::bar()->showSlots(on) : true;
    };
    hooks.setHudShown = [](int element, bool shown) {
        if (InterfaceBar* interfaceBar = gamevehiclehooks::bar())
            interfaceBar->setShown(element, shown);
    };
}
