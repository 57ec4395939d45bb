/*
 * Borrows the running Qt application's X connection, copies the modes the server reports and works
 * out each refresh rate from the mode's timings.
 */
#include "editor/XrandrModes.h"

#ifdef TUNEDECK_XRANDR

#include <QGuiApplication>

#include <cmath>

// X11 headers last: they define macros that clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

std::vector<DisplayMode> XrandrDisplayModes()
{
    // The connection belongs to Qt, so it is not closed here.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return {};
    int eventBase = 0;
    int errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase))
        return {};
    XRRScreenResources* resources = XRRGetScreenResources(display, DefaultRootWindow(display));
    if (!resources)
        return {};
    // XRandR modes carry no depth, so the default screen's depth serves for all.
    int bitsPerPixel = BitsPerPixelOfDepth(DefaultDepth(display, DefaultScreen(display)));
    std::vector<DisplayMode> modes;
    for (int i = 0; i < resources->nmode; ++i) {
        const XRRModeInfo& mode = resources->modes[i];
        // Pixel clock over total pixels, blanking included: 148500000 / (2200 x 1125) gives 60. A
        // zero total gives 0 instead of a division by zero.
        double frame = static_cast<double>(mode.hTotal) * static_cast<double>(mode.vTotal);
        int refresh = frame > 0 ? static_cast<int>(std::lround(static_cast<double>(mode.dotClock) / frame)) : 0;
        modes.push_back({bitsPerPixel, static_cast<int>(mode.width), static_cast<int>(mode.height), refresh});
    }
    XRRFreeScreenResources(resources);
    return modes;
}

#else

std::vector<DisplayMode> XrandrDisplayModes() { return {}; }

#endif
