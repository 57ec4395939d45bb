#pragma once
// The process's message queue. Messages come out in this order: messages posted (by postMessage
// and translateMessage), then input from the desktop (keyboard, mouse), then the quit message,
// then WM_PAINT for windows that need painting (WM_PAINT stays until the window is validated).
// Retrieving first moves pending desktop events into the queue; activation, focus and size
// changes are sent to the window procedures during that step. Main thread only, except
// postMessage and postQuitMessage, which any thread may call.

#include "platform/win/WinTypes.h"

namespace win {

// Appends a message for the window (null: a message for no window) and wakes a blocked
// getMessage. FALSE for a window that does not exist.
BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT with the code in wParam is retrieved once the queue holds no posted or input message.
void postQuitMessage(int exitCode);

// window filter: null takes every message, HWND_THREAD_ONLY only messages without a window,
// otherwise that window's messages. Range filter: 0, 0 takes every message. options: PM_REMOVE or
// PM_NOREMOVE. Answers FALSE when nothing matches.
BOOL peekMessage(MSG* message, HWND window, UINT first, UINT last, UINT options);
// Waits until a message matches. Answers 0 for WM_QUIT, -1 for a null message pointer or an
// invalid window filter, otherwise 1.
BOOL getMessage(MSG* message, HWND window, UINT first, UINT last);
// For WM_KEYDOWN (WM_SYSKEYDOWN) of a key that types a character, posts WM_CHAR (WM_SYSCHAR)
// with that character and the same lParam, by the Shift, Caps Lock and Ctrl state as of the last
// retrieved message. Answers nonzero for any key message. The character goes ahead of posted
// keyboard and mouse messages, so it comes before the input that follows its key press.
BOOL translateMessage(const MSG* message);
// Calls the procedure of message->hwnd; 0 for a message without a valid window.
LRESULT dispatchMessage(const MSG* message);
// Time stamp (getTickCount milliseconds) of the last retrieved message.
LONG getMessageTime();

} // namespace win
