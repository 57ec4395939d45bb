/*
 * Supplies the shared window class whose procedure logs each message before answering it, so
 * messages sent while one is being handled are listed after it. Tests steer creation through
 * createAnswer and read or clear the one list.
 */
#include "tests/platform/window/RecordingWindow.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

win::LRESULT createAnswer = 0;

std::vector<RecordedMessage>& recordedMessages()
{
    static std::vector<RecordedMessage> list;
    return list;
}

namespace {

win::LRESULT recordingProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    // Existence is noted now because the handle may be dead by the time a test looks.
    recordedMessages().push_back({hwnd, message, wParam, lParam, win::isWindow(hwnd) != 0});
    if (message == win::WM_CREATE)
        return createAnswer;
    if (message == win::WM_CLOSE)
        return 0;
    return win::defWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

const char* recordingClass()
{
    // A static initialiser, so later calls only return the name.
    static const bool registered = [] {
        win::WNDCLASSA c;
        c.style = win::CS_DBLCLKS;
        c.lpfnWndProc = recordingProc;
        c.lpszClassName = "RecordingClass";
        return win::registerClass(c) != 0;
    }();
    (void)registered;
    return "RecordingClass";
}

void pumpAll(bool translate)
{
    win::MSG m;
    while (win::peekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        if (translate)
            win::translateMessage(&m);
        win::dispatchMessage(&m);
    }
}
