/*
 * Caches the system metrics and runs the message pump. Each retrieved message has its time
 * recorded, is checked for quit, is offered to the modeless dialogs and, if none takes it, is
 * translated and dispatched. pumpMessages answers true to carry on and false once a quit message
 * has supplied the exit code.
 */
#include "core/window/KRVApplication.h"

#include "core/window/Framework.h"
#include "platform/win/Dialogs.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

KRVApplication theApp;
const std::int32_t* systemMetrics = nullptr;

namespace {

// The platform's index of each KRVMetric position.
constexpr int metricIndices[MetricCount] = {
    win::SM_CMOUSEBUTTONS, win::SM_CXBORDER, win::SM_CYBORDER, win::SM_CXCURSOR, win::SM_CYCURSOR,
    win::SM_CXDLGFRAME, win::SM_CYDLGFRAME, win::SM_CXDOUBLECLK, win::SM_CYDOUBLECLK, win::SM_CXFRAME,
    win::SM_CYFRAME, win::SM_CXFULLSCREEN, win::SM_CYFULLSCREEN, win::SM_CXHSCROLL, win::SM_CYHSCROLL,
    win::SM_CXHTHUMB, win::SM_CXICON, win::SM_CYICON, win::SM_CXICONSPACING, win::SM_CYICONSPACING,
    win::SM_CXMIN, win::SM_CYMIN, win::SM_CXMINTRACK, win::SM_CYMINTRACK, win::SM_CXSCREEN,
    win::SM_CYSCREEN, win::SM_CXSIZE, win::SM_CYSIZE, win::SM_CXVSCROLL, win::SM_CYVSCROLL,
    win::SM_CYVTHUMB, win::SM_CYCAPTION, win::SM_CYKANJIWINDOW, win::SM_CYMENU, win::SM_DBCSENABLED,
    win::SM_MENUDROPALIGNMENT, win::SM_MOUSEPRESENT, win::SM_PENWINDOWS, win::SM_SHOWSOUNDS, win::SM_SWAPBUTTON,
};

// Keyboard and mouse messages go through the dialog manager of each modeless dialog in turn;
// true when one of them took the message.
bool offerToModelessDialogs(win::MSG& message)
{
    const bool key = message.message >= win::WM_KEYDOWN && message.message <= win::WM_KEYLAST;
    const bool mouse = message.message >= win::WM_MOUSEMOVE && message.message <= win::WM_MBUTTONDBLCLK;
    if (!key && !mouse)
        return false;
    for (int i = 0; i < modelessDialogs.count; ++i)
        if (win::isDialogMessage(modelessDialogs.dialogs[i], &message))
            return true;
    return false;
}

} // namespace

// The global pointer gets its null before any constructor runs, so this assignment is not undone
// by later start-up.
KRVApplication::KRVApplication() { ::systemMetrics = systemMetrics; }

void KRVApplication::readSystemMetrics()
{
    // Values are stored by KRVMetric position, not by platform index: element 0 holds
    // SM_CMOUSEBUTTONS.
    for (int i = 0; i < MetricCount; ++i)
        systemMetrics[i] = win::getSystemMetrics(metricIndices[i]);
    ::systemMetrics = systemMetrics;
}

bool KRVApplication::pumpMessages()
{
    for (;;) {
        // Read afresh for each message, so a movie started by a dispatched message makes the next
        // pass block. Without a movie the loop drains the queue; with one, a call returns after
        // the message it waited for.
        const bool wait = moviePlaying != 0;
        win::MSG message;
        if (wait) {
            // A failed wait counts as no message.
            if (win::getMessage(&message, nullptr, 0, 0) == -1)
                return true;
        } else if (!win::peekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
            return true;
        }
        lastMessageTime = static_cast<std::int32_t>(message.time);
        if (message.message == win::WM_QUIT) {
            exitCode = static_cast<std::int32_t>(message.wParam);
            return false;
        }
        // A dialog that takes the message has already processed it, so dispatching it too would
        // deliver it twice.
        if (!offerToModelessDialogs(message)) {
            win::translateMessage(&message);
            win::dispatchMessage(&message);
        }
        if (wait)
            return true;
    }
}
