// The wizard eye's hooks on the running game: the bar of the game view (looked up when needed,
// never kept), the scripted view, the camera's stand-in with the mouse pointer's mode word, the
// player's control coming back to the avatar, and the save lock held while the eye is out.

#include "shell/GameCameraWorld.h"

#include "magic/spells/WizardEyeHost.h"
#include "scene/MousePointer.h"
#include "scene/ViewState.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/SaveGameManager.h"
#include "ui/InterfaceBar.h"
#include "world/Item.h"

namespace gamewizardeye {

InterfaceBar* bar()
{
    GameViewGump* view = gameViewGump();
    return view ? view->interfaceBar : nullptr;
}

// The mouse pointer's mode word before the eye went out, given back with the avatar's control.
int cursorModeBeforeEye = 0;

} // namespace gamewizardeye

void installWizardEyeHooks()
{
    WizardEyeHost::Hooks hooks;
    hooks.setHudMode = [](int mode) { return gamewizardeye::bar() ? gamewizardeye::bar()->setMode(mode) : 0; };
    hooks.showHudSlots = [](bool on) { return gamewizardeye::bar() ? gamewizardeye::bar()->showSlots(on) : true; };
    // The camera controller hands the pointer-mode flag to the view state every frame: a scripted
    // view holds only while the flag is clear.
    hooks.setScripted = [](int on) {
        ViewState* state = gameApp ? gameApp->viewState : nullptr;
        if (!state)
            return 0;
        ViewState::pointerModeFlag = on == 0;
        return state->setScripted(on != 0) ? 1 : 0;
    };
    hooks.steer = [](Item* item, bool eye) {
        if (!gameApp)
            return;
        if (eye) {
            gameApp->cameraStandIn = item;
            if (gameApp->pointer) {
                gamewizardeye::cursorModeBeforeEye = gameApp->pointer->cursorMode;
                gameApp->pointer->cursorMode = 0;
            }
            return;
        }
        gameApp->cameraStandIn.release();
        if (gameApp->pointer)
            gameApp->pointer->cursorMode = gamewizardeye::cursorModeBeforeEye;
    };
    hooks.restoreAvatarControl = [] {
        if (gameApp)
            gameApp->restoreAvatarControl();
    };
    hooks.holdSaving = SaveGameManager::holdSaving;
    WizardEyeHost::setHooks(hooks);
}
