#pragma once
// Control bindings: process-wide rows that tie a control of a framework window, dialog or bar to a
// program variable. Controls are loaded from their variables when their container opens or is
// activated, and store their state back on their notifications. Each host keeps its own chain of
// rows (KRVControlHost::bindings); free rows are chained from controlBindingFreeHead (Framework.h).
// Main thread only.

#include <cstdint>

#include "platform/win/ControlTypes.h"

class KRVControlHost;

enum ControlBindingType : std::int32_t {
    BindCheckBit = 1,
    BindInt = 2,
    BindText = 3,
    BindHex = 4,
    BindRadioRange = 5,
    BindListIndex = 6,
    BindListText = 7,
    BindComboIndex = 8,
    BindComboText = 9,
    BindRadioList = 10,
    BindScroll = 11,
    BindImageButton = 12,
    BindImageToggle = 13,
    BindImageGroup = 14,
    BindFloat = 15,
    BindImageBit = 16,
    BindComboFilter = 17,
    BindImageCycle = 18,
    BindTip = 19,
    BindImageStates = 20,
};

// One row; the chain link of row i is controlBindingLinks[i].
struct ControlBinding {
    std::int32_t controlId = 0;
    std::int32_t type = 0;
    const char* tip = nullptr;     // borrowed
    void* variable = nullptr;      // borrowed
    // Per type: bit number, minimum (a float's bits for type 15), buffer length, first identifier,
    // or a string list / identifier list (type 6 to 10, 14, 17).
    std::intptr_t first = 0;
    // Per type: maximum (a float's bits for type 15), last identifier, count. Bit 31 of a filtering
    // combo's count marks the list as filtered.
    std::int32_t second = 0;
    // Packed image cells (state 0, state 1, strip, state 2 from the low byte up) or a cell table.
    std::uintptr_t images = 0;
};

// Text size of combo box buffers (types 9 and 17) and of list-text buffers (type 7).
constexpr int BoundTextSize = 128;

extern ControlBinding controlBindings[];

// Rows.
int allocBinding(KRVControlHost& host);
int countFreeBindings();
void unbindControl(KRVControlHost& host, int id);
void releaseBindings(KRVControlHost& host);
// The host's first row for the identifier, or -1.
int findBinding(const KRVControlHost& host, int id);
void setBindingTip(KRVControlHost& host, int id, const char* text);

// Binders; each answers the new row or -1 when the table is full.
int bindCheckBit(KRVControlHost& host, int id, std::int32_t* variable, int bit);
int bindInt(KRVControlHost& host, int id, std::int32_t* variable, int minimum, int maximum);
int bindHex(KRVControlHost& host, int id, std::int32_t* variable, int minimum, int maximum);
int bindFloat(KRVControlHost& host, int id, float* variable, float minimum, float maximum);
int bindText(KRVControlHost& host, int id, char* buffer, int length);
int bindListIndex(KRVControlHost& host, int id, std::int32_t* variable, const char** strings, int count);
int bindListText(KRVControlHost& host, int id, char* buffer, const char** strings, int count);
int bindComboIndex(KRVControlHost& host, int id, std::int32_t* variable, const char** strings, int count);
int bindComboText(KRVControlHost& host, int id, char* buffer, const char** strings, int count);
// Sorts the list in place and drops adjacent duplicates first.
int bindComboFilter(KRVControlHost& host, int id, char* buffer, const char** strings, int count);
int bindScroll(KRVControlHost& host, int id, std::int32_t* variable, int minimum, int maximum);
int bindImageButton(KRVControlHost& host, int id, int strip, int cell);
int bindImageToggle(KRVControlHost& host, int id, std::int32_t* variable, int bit, int strip, int offCell, int onCell);
int bindImageBit(KRVControlHost& host, int id, std::int32_t* variable, int bit, int strip, int cell);
int bindImageCycle(KRVControlHost& host, int id, std::int32_t* variable, int strip, int cell0, int cell1, int cell2);
// cellTable: (strip, cell) pairs, one per state.
int bindImageStates(KRVControlHost& host, int id, std::int32_t* variable, const std::int32_t* cellTable, int count);
int bindTip(KRVControlHost& host, int id);
// Groups: one row per button, or nothing and the number of free rows when too few are free.
int bindRadioRange(KRVControlHost& host, int firstId, int lastId, std::int32_t* variable);
int bindRadioList(KRVControlHost& host, const std::int32_t* ids, std::int32_t* variable, int count);
// ids holds count identifiers, then the packed images of each button.
int bindImageGroup(KRVControlHost& host, const std::int32_t* ids, std::int32_t* variable, int count);

// Loading and storing. container is the window holding the controls.
void loadControl(win::HWND container, int initial, int row);
void loadAllControls(win::HWND container, int initial, int chain);
// code: the WM_COMMAND notification code, or the whole wParam of a scroll message.
void applyControlEvent(win::HWND control, int row, int code, win::HWND container, int inDialog);
// Every row of the chain whose identifier is id receives the event.
void applyChainEvent(int chain, int id, win::HWND control, int code, win::HWND container, int inDialog);
// WM_DRAWITEM: 1 when the control is bound (its look is worked out and painted), 0 otherwise.
int drawBoundButton(int chain, int controlId, const win::DRAWITEMSTRUCT* drawItem);

// How an owner-drawn bound button looks: which strip and cell, raised or pressed.
struct BoundButtonLook {
    int strip = 0;
    int cell = 0;
    bool pressed = false;
};
// False for rows that draw nothing.
bool boundButtonLook(int row, const win::DRAWITEMSTRUCT* drawItem, BoundButtonLook* look);
