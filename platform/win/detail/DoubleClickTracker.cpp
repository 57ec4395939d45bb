/*
 * Remembers the latest press and compares the next one with it; a press that completes no double
 * click becomes the new first press.
 */
#include "platform/win/detail/DoubleClickTracker.h"

#include <cstdlib>

#include "platform/win/detail/EventTranslation.h"

namespace win::detail {

bool DoubleClickTracker::press(HWND window, int button, int x, int y, DWORD time, bool windowTakesDoubleClicks)
{
    // Unsigned subtraction survives the clock wrapping to 0. Half the box lies on each side, so 2
    // pixels pass and 3 fail.
    const bool second = armed_ && window == window_ && button == button_ && time - time_ <= DoubleClickMs &&
                        std::abs(x - x_) <= DoubleClickWidth / 2 && std::abs(y - y_) <= DoubleClickHeight / 2;
    if (second && windowTakesDoubleClicks) {
        armed_ = false;
        return true;
    }
    armed_ = true;
    window_ = window;
    button_ = button;
    x_ = x;
    y_ = y;
    time_ = time;
    return false;
}

} // namespace win::detail
