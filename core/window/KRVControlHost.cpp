/*
 * Holds the controls, child windows, bindings and font of one window; its end releases the
 * bindings and the font but destroys no window.
 */
#include "core/window/KRVControlHost.h"

#include <algorithm>

#include "core/window/ControlBindings.h"
#include "platform/win/Gdi.h"

KRVControlHost::KRVControlHost() : controls(10, nullptr) {}

KRVControlHost::~KRVControlHost()
{
    releaseBindings(*this);
    if (font)
        win::deleteObject(font);
}

void KRVControlHost::clearControls() { std::fill(controls.begin(), controls.end(), nullptr); }

void KRVControlHost::addChildWindow(win::HWND child) { childWindows.push_front(child); }

// Removes every entry equal to child; an unlisted handle changes nothing.
void KRVControlHost::removeChildWindow(win::HWND child) { childWindows.remove(child); }
