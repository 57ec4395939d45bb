/*
 * Turns a key name into an SDL key event for the given window and puts it into SDL's queue; the
 * caller has to pump messages before it takes effect.
 */
#include "tests/platform/window/DesktopKeys.h"

#include <SDL.h>

#include "platform/win/SdlWindow.h"

namespace testsupport {

bool pushDesktopKey(win::HWND window, const char* keyName, bool pressed, bool numLock)
{
    SDL_Window* desktopWindow = win::sdlWindowOf(window);
    const SDL_Scancode scancode = SDL_GetScancodeFromName(keyName);
    if (!desktopWindow || scancode == SDL_SCANCODE_UNKNOWN)
        return false;
    SDL_Event e{};
    e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(desktopWindow);
    e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    e.key.keysym.mod = static_cast<Uint16>(numLock ? KMOD_NUM : KMOD_NONE);
    // An event dropped by a filter gives 0 and an error a negative value, so both read as false.
    return SDL_PushEvent(&e) == 1;
}

} // namespace testsupport
