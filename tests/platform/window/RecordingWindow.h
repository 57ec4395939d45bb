#pragma once
// A window class whose procedure records every message, for the windowing tests.

#include <vector>

#include "platform/win/WinTypes.h"

struct RecordedMessage {
    win::HWND hwnd;
    win::UINT message;
    win::WPARAM wParam;
    win::LPARAM lParam;
    bool windowExisted;   // isWindow answered TRUE while the message was handled
};

// Messages recorded since the last clear, in the order the procedure saw them.
std::vector<RecordedMessage>& recordedMessages();

// Registers "RecordingClass" (CS_DBLCLKS) once. Its procedure records each message, answers
// createAnswer to WM_CREATE, keeps the window on WM_CLOSE, and passes the rest to defWindowProc.
const char* recordingClass();
extern win::LRESULT createAnswer;

// Handles every queued message (WM_QUIT included, without acting on it); with translate, each goes
// through translateMessage first.
void pumpAll(bool translate = false);
