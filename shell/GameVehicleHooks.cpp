#include "shell/GameVehicleHooks.h"

#include "motion/supports/VehicleHooks.h"
#include "shell/GameViewGump.h"
#include "ui/InterfaceBar.h"

namespace {

// The game view's bar, looked up when needed (never kept).
InterfaceBar* bar()
{
    GameViewGump* view = gameViewGump();
    return view ? view->interfaceBar : nullptr;
}

} // namespace

void installGameVehicleHooks()
{
    VehicleHooks& hooks = VehicleHooks::get();
    hooks.setHudMode = [](std::int32_t mode) -> std::int32_t { return bar() ? bar()->setMode(mode) : 0; };
    hooks.showHudSlots = [](bool on) { return bar() ? bar()->showSlots(on) : true; };
    hooks.setHudShown = [](int element, bool shown) {
        if (InterfaceBar* interfaceBar = bar())
            interfaceBar->setShown(element, shown);
    };
}
