#pragma once
// Control builders: make controls on a host one after another with automatic sizing from their
// text, subclass them so that keys and pointer moves reach the framework, and record them in the
// host's control table. Each answers the control's identifier, or -1 when it cannot be made.

#include <cstdint>

#include "core/window/KRVControlHost.h"
#include "platform/win/ControlTypes.h"

int addControl(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height,
               const char* className, win::DWORD defaultStyle, int extraWidth);
int addStatic(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height);
int addButton(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height);
int addCheckBox(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height);
int addRadioButton(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height);
int addGroupBox(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height);
int addScrollBar(KRVControlHost& host, int id, int style, int x, int y, int width, int height);
int addTreeView(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height);
int addEdit(KRVControlHost& host, int width, int height, int id, int style, int x, int y);
int addListBox(KRVControlHost& host, int width, int height, int id, int style, int x, int y);
int addComboBox(KRVControlHost& host, int width, int height, int id, int style, int x, int y);
// An empty static chars letters wide; y negative centres it in the row.
int addLabel(KRVControlHost& host, int chars, int id, int style, int x, int y, int sunken);
// A sorted root item of the host's tree view id with the text and value, made visible; refuses a
// text holding a backslash (answers nonzero). Otherwise answers what making it visible answers.
int treeAddRootItem(KRVControlHost& host, int id, const char* text, std::int32_t value);
// Doubles every "&" so the text shows literally.
void setStaticText(KRVControlHost& host, int id, const char* text);

// Dialog-unit builders: coordinates and sizes doubled; the first control made takes the focus
// unless said otherwise.
int addDlgButton(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height);
int addDlgPushButton(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height);
int addDlgCheck(KRVControlHost& host, const char* text, int id, const char* className, int style, int x, int y,
                int width, int height);
int addDlgRadio(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height);
int addDlgEdit(KRVControlHost& host, int id, int x, int y, int width, int height, int style);
int addDlgList(KRVControlHost& host, int id, int x, int y, int width, int height, int style);
int addDlgCombo(KRVControlHost& host, int id, int x, int y, int width, int height, int style);
int addDlgGroup(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height);
int addDlgStatic(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height, int style);
// A bitmap static showing the bitmap resource its text names.
int addDlgPicture(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height);
int addDlgScrollBar(KRVControlHost& host, int id, int x, int y, int width, int height);

void createDefaultFont(KRVControlHost& host);
void focusHost(KRVControlHost& host);

// The last control any builder made.
win::HWND lastBuiltControl();
// True for a control a builder made on that host.
bool isBuiltControl(const KRVControlHost& host, win::HWND control);
