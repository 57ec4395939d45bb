/*
 * Builds the child controls of a host: each builder settles text, size and style, and makeControl
 * creates the window, records its handle in the host's table and moves the layout cursor. Buttons,
 * combo boxes, edits and list boxes are then subclassed, so their input passes through the tooltip
 * tracker and, except for edits, keys are offered to the parent first. The addDlg builders double
 * their coordinates, reuse the plain builders and mostly finish in dlgControl, which sends the
 * host's font and picks the focus control. For these, createDefaultFont has to run before the
 * first control is built and focusHost after the last.
 */
#include "core/window/ControlBuilders.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/window/Framework.h"
#include "core/window/KRVBar.h"
#include "core/window/KRVTooltip.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Timer.h"
#include "platform/win/TreeView.h"
#include "platform/win/Window.h"

namespace {

// Set by makeControl only on success and shared by all hosts. After a failed creation it still
// names the previous control, so check the builder's result before using it.
win::HWND lastControl = nullptr;
// The four class procedures are captured when the first control of each class is subclassed and
// then serve every control of that class.
win::WNDPROC buttonClassProc = nullptr;
win::WNDPROC comboClassProc = nullptr;
win::WNDPROC editClassProc = nullptr;
win::WNDPROC listClassProc = nullptr;

// Offers a key to the parent as 0x7EA..0x7EC; true when the parent consumed it.
bool offerKey(win::HWND control, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    // Anything other than key down or key up is offered as a character, so callers test with isKey
    // first.
    const win::UINT offered = message == win::WM_KEYDOWN ? KRVMsgControlKeyDown
                              : message == win::WM_KEYUP ? KRVMsgControlKeyUp
                                                         : KRVMsgControlChar;
    return win::sendMessage(win::getParent(control), offered, wParam, lParam) != 0;
}

bool isKey(win::UINT message)
{
    return message == win::WM_KEYDOWN || message == win::WM_KEYUP || message == win::WM_CHAR;
}

// Keys never reach the button class here: one the parent declines as an offer is sent to it again
// as the ordinary key message, and the button sees neither. Space, for example, does not press
// such a button.
win::LRESULT buttonSubclass(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    KRVTooltip::trackInput(hwnd, message, wParam, lParam, false);
    if (isKey(message)) {
        if (!offerKey(hwnd, message, wParam, lParam))
            win::sendMessage(win::getParent(hwnd), message, wParam, lParam);
        return 0;
    }
    return buttonClassProc(hwnd, message, wParam, lParam);
}

// Unlike buttonSubclass, a declined key goes on to the control's own class procedure. With offer
// false the parent is not asked at all, which is how edits keep all their typing.
win::LRESULT forwardingSubclass(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                win::WNDPROC classProc, bool offer)
{
    KRVTooltip::trackInput(hwnd, message, wParam, lParam, false);
    if (offer && isKey(message) && offerKey(hwnd, message, wParam, lParam))
        return 0;
    return classProc(hwnd, message, wParam, lParam);
}

// Replaces buttonSubclass on dialog buttons, so that declined keys such as Space work the button
// again. It calls buttonClassProc directly and leaves buttonSubclass out of the chain.
win::LRESULT plainSubclass(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l)
{
    return forwardingSubclass(h, m, w, l, buttonClassProc, true);
}
win::LRESULT comboSubclass(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l)
{
    return forwardingSubclass(h, m, w, l, comboClassProc, true);
}
win::LRESULT listSubclass(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l)
{
    return forwardingSubclass(h, m, w, l, listClassProc, true);
}
win::LRESULT editSubclass(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l)
{
    return forwardingSubclass(h, m, w, l, editClassProc, false);
}

// Class names compare without regard to case. Classes outside the table, such as static, scrollbar
// and SysTreeView32, keep their own procedure.
void subclass(win::HWND control, const char* className)
{
    struct Row {
        const char* name;
        win::WNDPROC* classProc;
        win::WNDPROC procedure;
    };
    const Row rows[] = {{"button", &buttonClassProc, buttonSubclass},
                        {"combobox", &comboClassProc, comboSubclass},
                        {"edit", &editClassProc, editSubclass},
                        {"listbox", &listClassProc, listSubclass}};
    for (const Row& row : rows) {
        if (strcasecmp(className, row.name) != 0)
            continue;
        const win::WNDPROC old = win::subclassWindow(control, row.procedure);
        // Only the first control's old procedure is kept, and later controls of the class reuse
        // it.
        if (!*row.classProc)
            *row.classProc = old;
    }
}

// Dialog-unit builders: doubled geometry; the "plain" subclass for buttons.
int dlgControl(KRVControlHost& host, int made, bool plain, bool takesFocus)
{
    // A negative identifier means nothing was created, and lastControl would then be some earlier
    // control that must not be touched.
    if (made < 0)
        return made;
    const win::HWND control = lastControl;
    win::sendMessage(control, win::WM_SETFONT, reinterpret_cast<win::WPARAM>(host.font), 0);
    // plainSubclass calls through buttonClassProc, so it is installed only once that pointer has
    // been captured.
    if (plain && buttonClassProc)
        win::subclassWindow(control, plainSubclass);
    // The first control that may take the focus wins; later ones leave the choice alone.
    if (takesFocus && !host.focusControl)
        host.focusControl = control;
    return made;
}

} // namespace

win::HWND lastBuiltControl() { return lastControl; }

bool isBuiltControl(const KRVControlHost& host, win::HWND control)
{
    // Null marks a free entry in the table, so a null handle has to be rejected before the search
    // or it would be found.
    return control && std::find(host.controls.begin(), host.controls.end(), control) != host.controls.end();
}

namespace {

// Makes the control at its final place in a free entry of the host's table and advances the
// layout cursor.
int makeControl(KRVControlHost& host, const std::string& label, int id, win::DWORD style, int x, int y, int width,
                int height, const char* className)
{
    auto slot = std::find(host.controls.begin(), host.controls.end(), nullptr);
    if (slot == host.controls.end()) {
        // Resizing invalidates iterators, so the position is kept as an index. A full table of 50
        // grows to 75 and the new control takes entry 50.
        const auto at = host.controls.size();
        host.controls.resize(at + 25, nullptr);
        slot = host.controls.begin() + static_cast<std::ptrdiff_t>(at);
    }
    if (x < 0)
        x = host.layoutX;
    if (y < 0)
        y = host.layoutY;
    if (id < 0)
        id = nextControlId();
    const win::HWND parent = host.controlParent ? host.controlParent : host.window;
    const win::HWND control =
        win::createWindowEx(0, className, label.c_str(), style, x, y, width, height, parent,
                            reinterpret_cast<win::HMENU>(static_cast<std::uintptr_t>(id & 0xFFFF)), frameworkInstance, nullptr);
    // The entry is written only after this test, so a failed creation leaves it free and the
    // layout cursor unmoved.
    if (!control)
        return -1;
    *slot = control;
    lastControl = control;
    subclass(control, className);
    // A negative gap holds the cursor at this control's own coordinate on that axis. With x 10,
    // width 50 and gapX 4 the next control starts at 64; with gapX -1 it starts at 10 again.
    host.layoutX = host.gapX >= 0 ? x + width + host.gapX : x;
    host.layoutY = host.gapY >= 0 ? y + height + host.gapY : y;
    return id;
}

} // namespace

// A width or height of -1 is measured from the text, and 0 selects a default. A negative style
// selects defaultStyle. A negative x means the layout cursor, while a negative y normally centres
// the control in the host's row.
int addControl(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height,
               const char* className, win::DWORD defaultStyle, int extraWidth)
{
    win::registerControlClasses();
    // Measured labels get a space on each side, which counts in the width and is also part of the
    // shown text.
    const std::string label = width == -1 ? " " + std::string(text ? text : "") + " " : std::string(text ? text : "");
    if (width < 0 || height < 0) {
        const win::SIZE extent = win::getTextExtent(label.c_str());
        if (width == -1)
            width = extent.cx;
        if (height == -1)
            height = extent.cy;
    }
    // Extra width applies to given and measured widths, not to the default: a measured 40 with 8
    // extra gives 48, while width 0 with five characters gives 40. Empty text with width 0
    // therefore gives a control of no width.
    if (width != 0)
        width += extraWidth;
    else
        width = 8 * static_cast<int>(label.size());
    // The default height is final and leaves y as passed, so a negative y then falls through to
    // the layout cursor in makeControl.
    if (height == 0) {
        height = 12;
    } else if (y < 0) {
        // Centres the height including its 8 extra pixels. With rowHeight 30 and height 16, y is 3
        // and the height 24, leaving 3 below. A control too tall for the row gets a negative y,
        // which makeControl replaces with the layout cursor.
        y = (host.rowHeight - height - 8) / 2;
        height += 8;
    } else {
        height += 6;
    }
    return makeControl(host, label, id, style < 0 ? defaultStyle : static_cast<win::DWORD>(style), x, y, width, height,
                       className);
}

int addStatic(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height)
{
    return addControl(host, text, id, style, x, y, width, height, "static", 0x5000000C, 8);
}
int addButton(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height)
{
    return addControl(host, text, id, style, x, y, width, height, "button", 0x50000000, 8);
}
// Check boxes, radio buttons and group boxes share the window class of push buttons and differ by
// style, so buttonSubclass applies to them too.
int addCheckBox(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height)
{
    return addControl(host, text, id, style, x, y, width, height, "button", 0x50000003, 20);
}
int addRadioButton(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height)
{
    return addControl(host, text, id, style, x, y, width, height, "button", 0x50000004, 20);
}
int addGroupBox(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height)
{
    return addControl(host, text, id, style, x, y, width, height, "button", 0x50000007, 8);
}
int addScrollBar(KRVControlHost& host, int id, int style, int x, int y, int width, int height)
{
    return addControl(host, "", id, style, x, y, width, height, "scrollbar", 0x50000000, 8);
}
int addTreeView(KRVControlHost& host, const char* text, int id, int style, int x, int y, int width, int height)
{
    return addControl(host, text, id, style, x, y, width, height, "SysTreeView32", 0x5080001F, 20);
}
// Edits, list boxes and combo boxes have no text to measure and no extra width, so the given width
// is exact. A nonzero height still grows by 6, or by 8 when centred.
int addEdit(KRVControlHost& host, int width, int height, int id, int style, int x, int y)
{
    return addControl(host, "", id, style, x, y, width, height, "edit", 0x50800080, 0);
}
int addListBox(KRVControlHost& host, int width, int height, int id, int style, int x, int y)
{
    return addControl(host, "", id, style, x, y, width, height, "listbox", 0x50A00001, 0);
}
int addComboBox(KRVControlHost& host, int width, int height, int id, int style, int x, int y)
{
    return addControl(host, "", id, style, x, y, width, height, "combobox", 0x50A00002, 0);
}

// Null text, or text with a backslash, is refused with 1 before the tree is touched. Otherwise the
// answer is that of TVM_ENSUREVISIBLE, not the new item's handle.
int treeAddRootItem(KRVControlHost& host, int id, const char* text, std::int32_t value)
{
    if (!text || std::strchr(text, '\\'))
        return 1;
    const win::HWND parent = host.controlParent ? host.controlParent : host.window;
    const win::HWND tree = win::getDlgItem(parent, id);
    win::TVINSERTSTRUCTA insert;
    insert.hParent = win::TVI_ROOT;
    // The tree places the item alphabetically among the root items, so the order of calls does not
    // matter.
    insert.hInsertAfter = win::TVI_SORT;
    // The tree reads only the fields named in the mask, so the others need no value.
    insert.item.mask = win::TVIF_TEXT | win::TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.lParam = value;
    const win::LRESULT item = win::sendMessage(tree, win::TVM_INSERTITEMA, 0, reinterpret_cast<win::LPARAM>(&insert));
    return static_cast<int>(win::sendMessage(tree, win::TVM_ENSUREVISIBLE, 0, item));
}

// Reserves room for a number of characters instead of measuring a text: 10 characters with an "R"
// 7 wide give 78. It goes straight to makeControl, so addControl's size adjustments do not apply,
// and the label starts empty.
int addLabel(KRVControlHost& host, int chars, int id, int style, int x, int y, int sunken)
{
    win::registerControlClasses();
    const win::SIZE letter = win::getTextExtentOf(host.font, "R");
    int width = chars * (letter.cx > 0 ? letter.cx : 8) + 8;
    int height = letter.cy > 0 ? letter.cy : 12;
    if (y < 0) {
        height += 2;
        y = (host.rowHeight - height) / 2;
    }
    // Grows the label by one pixel on every side, so its inner area stays where it was. A negative
    // x stays negative and still means the layout cursor.
    if (sunken) {
        x -= 1;
        y -= 1;
        width += 2;
        height += 2;
    }
    return makeControl(host, "", id, style < 0 ? 0x5000000C : static_cast<win::DWORD>(style), x, y, width, height, "static");
}

void setStaticText(KRVControlHost& host, int id, const char* text)
{
    const win::HWND parent = host.controlParent ? host.controlParent : host.window;
    std::string shown = text ? text : "";
    // Static controls normally take a single ampersand as a shortcut mark and hide it, so "A&B" is
    // sent as "A&&B". Text of 255 characters or more is passed on unchanged.
    if (shown.size() < 255) {
        std::string doubled;
        for (char c : shown) {
            doubled.push_back(c);
            if (c == '&')
                doubled.push_back('&');
        }
        shown = doubled;
    }
    if (win::HWND item = win::getDlgItem(parent, id))
        win::setWindowText(item, shown.c_str());
}

// Takes the focus even when another control already has it, so the last button made this way wins.
// Sizes are doubled before addControl sees them: 0 still means the default, but -1 becomes -2 and
// is not measured.
int addDlgButton(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height)
{
    const int made = addButton(host, text, id, -1, x * 2, y * 2, width * 2, height * 2);
    if (made >= 0)
        host.focusControl = lastControl;
    return dlgControl(host, made, true, false);
}
int addDlgPushButton(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height)
{
    return dlgControl(host, addButton(host, text, id, -1, x * 2, y * 2, width * 2, height * 2), true, true);
}
// Only the class name "Button", in any case, is accepted; for others nothing is created and the
// answer is -1.
int addDlgCheck(KRVControlHost& host, const char* text, int id, const char* className, int style, int x, int y,
                int width, int height)
{
    if (!className || strcasecmp(className, "Button") != 0)
        return -1;
    return dlgControl(host,
                      addCheckBox(host, text, id, static_cast<int>(static_cast<win::DWORD>(style) | win::WS_CHILD | win::WS_VISIBLE),
                                  x * 2, y * 2, width * 2, height * 2),
                      true, true);
}
int addDlgRadio(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height)
{
    return dlgControl(host, addRadioButton(host, text, id, -1, x * 2, y * 2, width * 2, height * 2), true, true);
}
int addDlgEdit(KRVControlHost& host, int id, int x, int y, int width, int height, int style)
{
    // A style of -1 is unchanged by these bits and stays negative, so it still selects the
    // builder's default style.
    const auto s = static_cast<win::DWORD>(style) | win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER;
    return dlgControl(host, addEdit(host, width * 2, height * 2, id, static_cast<int>(s), x * 2, y * 2), false, true);
}
int addDlgList(KRVControlHost& host, int id, int x, int y, int width, int height, int style)
{
    // Without LBS_NOTIFY a list box does not tell its parent about selection changes.
    const auto s = static_cast<win::DWORD>(style) | win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER | win::LBS_NOTIFY;
    return dlgControl(host, addListBox(host, width * 2, height * 2, id, static_cast<int>(s), x * 2, y * 2), false, true);
}
int addDlgCombo(KRVControlHost& host, int id, int x, int y, int width, int height, int style)
{
    const auto s = static_cast<win::DWORD>(style) | win::WS_CHILD | win::WS_VISIBLE;
    return dlgControl(host, addComboBox(host, width * 2, height * 2, id, static_cast<int>(s), x * 2, y * 2), false, true);
}
// Keeps buttonSubclass, unlike the other dialog controls of the button class.
int addDlgGroup(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height)
{
    return dlgControl(host, addGroupBox(host, text, id, -1, x * 2, y * 2, width * 2, height * 2), false, true);
}
int addDlgStatic(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height, int style)
{
    return dlgControl(host, addStatic(host, text, id, style, x * 2, y * 2, width * 2, height * 2), false, false);
}
int addDlgPicture(KRVControlHost& host, const char* text, int id, int x, int y, int width, int height)
{
    return dlgControl(host, addStatic(host, text, id, 0x5000000E, x * 2, y * 2, width * 2, height * 2), false, false);
}
// Skips dlgControl, so a scroll bar gets no font and is never chosen for the focus.
int addDlgScrollBar(KRVControlHost& host, int id, int x, int y, int width, int height)
{
    return addScrollBar(host, id, -1, x * 2, y * 2, width * 2, height * 2);
}

// Controls hold the font handle they were sent without owning it, and the previous font is deleted
// here, so call this before building the controls that will use it.
void createDefaultFont(KRVControlHost& host)
{
    if (host.font)
        win::deleteObject(host.font);
    host.font = win::createFont(8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, win::VARIABLE_PITCH | win::FF_SWISS, "MS Sans Serif");
    // Clears the earlier choice so that the next set of controls picks its own.
    host.focusControl = nullptr;
}

// Does nothing when no control was chosen.
void focusHost(KRVControlHost& host)
{
    if (host.focusControl)
        win::setFocus(host.focusControl);
}
