#pragma once
// The framework's routing tables: which object receives the messages of a window handle. Each is
// packed: a new handle is appended, a known handle has its object replaced, and removal closes the
// gap. Main thread only.

#include "platform/win/WinTypes.h"

class KRVWindow;
class KRVDialog;
class KRVBar;

constexpr int WindowTableRows = 20;
constexpr int DialogTableRows = 20;
constexpr int BarTableRows = 40;

// False when the table is full (the handle is then not registered).
bool registerWindow(win::HWND window, KRVWindow* object);
void unregisterWindow(win::HWND window);
KRVWindow* findWindowObject(win::HWND window);
// Removes every row naming the object.
void unregisterWindowObject(const KRVWindow* object);

bool registerDialog(win::HWND window, KRVDialog* object);
void unregisterDialog(win::HWND window);
KRVDialog* findDialogObject(win::HWND window);

bool registerBar(win::HWND window, KRVBar* object);
void unregisterBar(win::HWND window);
KRVBar* findBarObject(win::HWND window);
