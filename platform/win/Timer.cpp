/*
 * Keeps one process-wide list of window timers and turns those that have run out into posted
 * messages; it also converts points between client and screen and measures text. A timer fires
 * only from postDueTimers, so its precision is that of the calls to it.
 */
#include "platform/win/Timer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/detail/WindowSystem.h"

namespace win {
namespace {

using Clock = std::chrono::steady_clock;

struct WindowTimer {
    HWND window;
    std::uintptr_t id;
    std::chrono::milliseconds interval;
    Clock::time_point due;
};

std::vector<WindowTimer>& timers()
{
    static std::vector<WindowTimer> list;
    return list;
}

} // namespace

std::uintptr_t setTimer(HWND window, std::uintptr_t id, UINT milliseconds)
{
    if (!isWindow(window))
        return 0;
    // Dropping the old entry first keeps each window and id pair unique, so a restart replaces
    // both interval and deadline.
    killTimer(window, id);
    // An interval of 0 becomes 1 ms.
    const std::chrono::milliseconds interval(std::max<UINT>(milliseconds, 1));
    timers().push_back({window, id, interval, Clock::now() + interval});
    return id;
}

BOOL killTimer(HWND window, std::uintptr_t id)
{
    auto& list = timers();
    const auto before = list.size();
    std::erase_if(list, [&](const WindowTimer& t) { return t.window == window && t.id == id; });
    return list.size() != before ? TRUE : FALSE;
}

// Counts bytes: "Score" is 35 x 13, null is 0 x 13.
SIZE getTextExtent(const char* text) { return SIZE{7 * static_cast<LONG>(text ? std::strlen(text) : 0), 13}; }

BOOL clientToScreen(HWND window, POINT* point)
{
    detail::WindowData* w = detail::findWindow(window);
    if (!w || !point)
        return FALSE;
    const POINT origin = detail::clientOrigin(*w);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL screenToClient(HWND window, POINT* point)
{
    detail::WindowData* w = detail::findWindow(window);
    if (!w || !point)
        return FALSE;
    const POINT origin = detail::clientOrigin(*w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

namespace detail {

void postDueTimers()
{
    auto& list = timers();
    // Timers of windows that no longer exist are dropped before anything is posted.
    std::erase_if(list, [](const WindowTimer& t) { return !isWindow(t.window); });
    const auto now = Clock::now();
    for (WindowTimer& t : list) {
        if (now < t.due)
            continue;
        postMessage(t.window, WM_TIMER, t.id, 0);
        // Counting from now skips missed periods: with interval 100 and due 1000, a call at 1350
        // posts once and sets 1450.
        t.due = now + t.interval;
    }
}

} // namespace detail
} // namespace win
