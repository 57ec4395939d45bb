#pragma once
// The keyboard hook that keeps the system keys (task switching, the start menu) from leaving the
// game while the setting DisableWinKey is on.

#include "platform/win/WinTypes.h"

// Sets the hook once; a second call does nothing.
void installKeyHook();
void removeKeyHook();

// Swallows (answers 1) Escape with Control held, Tab or Escape with Alt held and either Windows
// key, pressed or released; every other key goes on.
win::LRESULT keyHookProc(int code, win::WPARAM wParam, win::LPARAM lParam);
