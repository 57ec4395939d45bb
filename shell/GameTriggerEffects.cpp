// The trigger effects' hooks on the running game: lighting, the view's roll and the bar's sounds.
// Effects whose services are not in the game yet stay unbound and are noted once when ordered.

#include "shell/GameTriggerEffects.h"

#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "ui/InterfaceBar.h"
#include "usecode/TriggerEffects.h"

void installTriggerEffectHooks()
{
    TriggerEffectHooks& hooks = TriggerEffectHooks::get();
    hooks.relightView = [] {
        if (lightManager)
            lightManager->invalidateViewLighting(true, 0);
    };
    hooks.setViewRoll = [](float radians) {
        if (gameApp && gameApp->worldView)
            gameApp->worldView->setRoll(radians);
    };
    hooks.setInterfaceSounds = [](bool on) {
        GameViewGump* view = gameViewGump();
        if (view && view->interfaceBar)
            view->interfaceBar->setSoundsEnabled(on);
    };
}
