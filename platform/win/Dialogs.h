#pragma once
// Dialogs made from templates: a top-level window of the dialog class holding the template's
// controls, whose messages go to a dialog procedure. Templates are registered under a resource
// name or a 16-bit identifier (MAKEINTRESOURCEA). Coordinates in templates are dialog units; one
// unit is two pixels here.

#include <string>
#include <vector>

#include "platform/win/ControlTypes.h"

namespace win {

struct DialogItemTemplate {
    std::string className;   // "button", "edit", "static", "listbox", "combobox", "scrollbar"
    std::string text;
    int id = 0;
    DWORD style = WS_CHILD | WS_VISIBLE;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
    std::string title;
    DWORD style = WS_POPUP | WS_BORDER;
    int x = 0, y = 0, cx = 100, cy = 60;
    std::vector<DialogItemTemplate> items;
};

// Replaces a template of that name; the instance is ignored (one resource set per program).
void registerDialogTemplate(HINSTANCE instance, const char* name, DialogTemplate dialogTemplate);
void unregisterDialogTemplate(HINSTANCE instance, const char* name);

// The dialog procedure gets WM_INITDIALOG (wParam the first control, lParam param) once the
// controls exist; a nonzero answer gives the focus to the first control. Its answer to other
// messages is the window procedure's answer; on 0 the dialog does what a dialog does by default
// (WM_CLOSE becomes WM_COMMAND IDCANCEL). Null when the template is missing.
HWND createDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param);
// Runs the dialog modally: messages are pumped until endDialog names it (whenever none is
// waiting, the owner is sent WM_ENTERIDLE first), then the window is destroyed and the result
// returned. -1 when the template is missing or the window fails. A quit
// message ends the loop (result 0) and is posted again for the caller's loop.
std::intptr_t dialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param);
// Ends a modal dialog with the result; a modeless one is hidden (the caller destroys it).
BOOL endDialog(HWND dialog, std::intptr_t result);
// True for a window of the dialog class.
bool isDialog(HWND window);
// The dialog manager's share of a retrieved message for a modeless dialog: a message of the dialog
// or one of its controls is handled here and answers TRUE. Enter presses OK (WM_COMMAND IDOK),
// Escape cancels (WM_COMMAND IDCANCEL), Tab and Shift+Tab move the focus among the visible
// controls that are not statics (WS_VISIBLE in their style); every other message is translated and dispatched. FALSE for a
// message of another window.
BOOL isDialogMessage(HWND dialog, MSG* message);

} // namespace win
