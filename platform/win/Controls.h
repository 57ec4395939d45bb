#pragma once
// The standard controls: "button", "edit", "static", "listbox", "combobox" and "scrollbar" child
// windows that keep their state in the layer and answer the control messages of ControlTypes.h.
// They notify their parent with WM_COMMAND (identifier, notification code; lParam the control) and
// WM_VSCROLL / WM_HSCROLL, so dialogs and framework windows see what they expect. They are drawn by
// the periphery painter (PeripheryPainter.h); without it everything works by messages alone.

#include <string>
#include <vector>

#include "platform/win/ControlTypes.h"

namespace win {

// Registers the control classes once; later calls do nothing.
void registerControlClasses();

// Keyboard focus among the layer's windows: sends WM_KILLFOCUS to the old and WM_SETFOCUS to the
// new window (an edit field then notifies EN_KILLFOCUS / EN_SETFOCUS). Answers the old window.
HWND setFocus(HWND window);
HWND getFocus();

// The child of parent with that control identifier (the menu argument of its creation), or null.
HWND getDlgItem(HWND parent, int id);
int getDlgCtrlID(HWND window);
BOOL setWindowText(HWND window, const char* text);
int getWindowText(HWND window, char* buffer, int size);
std::string windowText(HWND window);
// The font WM_SETFONT gave the window; null for the default face.
HFONT windowFont(HWND window);
// The class name of the window as registered, or "" for an invalid window.
std::string className(HWND window);
DWORD windowStyle(HWND window);
// Children of the window in z-order, top first.
std::vector<HWND> childWindows(HWND window);

// Replaces the window's procedure; answers the one it had (null for an invalid window).
WNDPROC subclassWindow(HWND window, WNDPROC procedure);

// What the painter reads of a control.
struct ControlView {
    enum Kind { None, Button, Edit, Static, ListBox, ComboBox, ScrollBar } kind = None;
    int check = 0;
    std::vector<std::string> items;
    int selection = -1;
    int minimum = 0, maximum = 100, position = 0;
    HBITMAP image = nullptr;   // a bitmap static's bitmap
};
ControlView controlView(HWND control);

// A click on a button as the user makes it: checks automatic boxes and radio buttons and sends
// BN_CLICKED (what BM_CLICK does too).
void clickButton(HWND button);
// The user picks entry index of a list or combo box: selection set, LBN_SELCHANGE / CBN_SELCHANGE.
void pickListEntry(HWND control, int index);

} // namespace win
