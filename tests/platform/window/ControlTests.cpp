/*
 * Drives dialogs, controls, the periphery painter and the tree view by messages and helper calls
 * in place of a real user. The fixture registers template 116 before a test, and
 * recordingDialogProc appends what a dialog receives to the global list seen, which the tests then
 * inspect. endOnInit makes that procedure finish its dialog by itself, so a modal call can return.
 * The tree test uses a parent window that collects notifications in treeNotes. These globals and
 * the message queue outlive a test, so they are reset or drained between uses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Controls.h"
#include "platform/win/Dialogs.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/TreeView.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// One recorded message. For WM_COMMAND, id and code are the low and high words of wParam; for
// WM_INITDIALOG, id is the control proposed for the focus and code is 0.
struct Seen {
    UINT message;
    int id;
    int code;
};
std::vector<Seen> seen;
// The answer to WM_INITDIALOG. Nonzero accepts the focus on the proposed control, which the first
// test relies on.
std::intptr_t initAnswer = 1;
bool endOnInit = false;

// Returns 1 for a command it has recorded and 0 for messages it leaves to the default handling.
std::intptr_t recordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        seen.push_back({message, getDlgCtrlID(reinterpret_cast<HWND>(wParam)), 0});
        // Posted and not sent, so the command is handled by the dialog's message loop after
        // initialisation is over.
        if (endOnInit)
            postMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        return initAnswer;
    }
    if (message == WM_COMMAND) {
        seen.push_back({message, LOWORD(wParam), HIWORD(wParam)});
        // Different results for OK and Cancel let a modal test tell from the return value which
        // one ended the dialog.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            endDialog(dialog, LOWORD(wParam) == IDOK ? 7 : 8);
        return 1;
    }
    return 0;
}

// Items give class, text, id, style, position and size. Their order matters: the static comes
// first, so the proposed focus must skip it and land on the edit with id 101. The painter test
// counts these seven controls.
DialogTemplate sampleTemplate()
{
    DialogTemplate t;
    t.title = "Choose";
    t.items = {
        {"static", "Label", 100, WS_VISIBLE, 2, 2, 40, 8},
        {"edit", "", 101, WS_VISIBLE, 2, 12, 40, 10},
        {"button", "Flag", 102, WS_VISIBLE | BS_AUTOCHECKBOX, 2, 24, 40, 10},
        {"listbox", "", 103, WS_VISIBLE | LBS_NOTIFY, 50, 2, 40, 40},
        {"combobox", "", 104, WS_VISIBLE | CBS_DROPDOWN, 50, 44, 40, 40},
        {"scrollbar", "", 105, WS_VISIBLE, 2, 36, 40, 8},
        {"button", "OK", IDOK, WS_VISIBLE | BS_PUSHBUTTON, 2, 46, 20, 10},
    };
    return t;
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen.clear();
        initAnswer = 1;
        endOnInit = false;
        registerDialogTemplate(nullptr, MAKEINTRESOURCEA(116), sampleTemplate());
    }
    void TearDown() override
    {
        // Takes leftover messages out of the queue so that the next test does not receive them.
        MSG m;
        while (peekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        unregisterDialogTemplate(nullptr, MAKEINTRESOURCEA(116));
    }
};

TEST_F(ControlTest, ModelessDialogMakesTemplateControlsAndReportsTheirNotifications)
{
    const HWND dialog = createDialogParam(nullptr, MAKEINTRESOURCEA(116), nullptr, recordingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(seen.size(), 2u) << "WM_INITDIALOG, then EN_SETFOCUS of the first control";
    EXPECT_EQ(seen[0].message, WM_INITDIALOG);
    EXPECT_EQ(seen[0].id, 101) << "first control that is not a static";
    EXPECT_EQ(getFocus(), getDlgItem(dialog, 101));
    EXPECT_EQ(seen[1].code, EN_SETFOCUS);
    EXPECT_EQ(windowText(getDlgItem(dialog, 100)), "Label");

    // Edit: typing notifies EN_CHANGE, leaving it EN_KILLFOCUS; the limit holds.
    const HWND edit = getDlgItem(dialog, 101);
    // With a limit of 2, typing "123" leaves "12".
    sendMessage(edit, EM_LIMITTEXT, 2, 0);
    for (char c : std::string("123"))
        sendMessage(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
    EXPECT_EQ(windowText(edit), "12");
    // The edit's loss of focus must be the last thing recorded, so the check box gaining the focus
    // adds no entry after it.
    setFocus(getDlgItem(dialog, 102));
    EXPECT_EQ(seen.back().id, 101);
    EXPECT_EQ(seen.back().code, EN_KILLFOCUS);

    // Check box toggles itself on a click.
    const HWND box = getDlgItem(dialog, 102);
    clickButton(box);
    EXPECT_EQ(sendMessage(box, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(seen.back().id, 102);
    EXPECT_EQ(seen.back().code, BN_CLICKED);

    // Lists hold strings and selections; picking notifies.
    const HWND list = getDlgItem(dialog, 103);
    sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
    sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("beta"));
    // Picks as a user would and therefore notifies the dialog; index 1 is "beta", the second
    // string added.
    pickListEntry(list, 1);
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(seen.back().code, LBN_SELCHANGE);
    char buffer[16];
    // The result is the length without the terminator, 4 for "beta".
    EXPECT_EQ(sendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, "beta");
    // The list has two entries, so index 9 is refused.
    EXPECT_EQ(sendMessage(list, LB_SETCURSEL, 9, 0), LB_ERR);

    const HWND combo = getDlgItem(dialog, 104);
    for (const char* s : {"Riga", "rim", "Oslo"})
        sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Starting at -1 searches from the first entry. This search matches beginnings and ignores
    // case, so "RI" finds "Riga" at 0 before "rim" at 1. The exact search below needs the whole
    // text but ignores case as well, so "OSLO" gives 2.
    EXPECT_EQ(sendMessage(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("RI")), 0);
    EXPECT_EQ(sendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("OSLO")), 2);
    // Selecting an entry by message also copies its text into the combo box's own window text.
    sendMessage(combo, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(windowText(combo), "Oslo");

    const HWND bar = getDlgItem(dialog, 105);
    sendMessage(bar, SBM_SETRANGE, 0, 10);
    // A position past the range is held at its end: 40 in a range of 0 to 10 reads back as 10.
    sendMessage(bar, SBM_SETPOS, 40, 0);
    EXPECT_EQ(sendMessage(bar, SBM_GETPOS, 0, 0), 10);

    destroyWindow(dialog);
    // The focus was on a child of the dialog and must not stay on a window that is gone.
    EXPECT_EQ(getFocus(), nullptr);
}

TEST_F(ControlTest, ModalDialogReturnsItsEndResultAndMissingTemplateFails)
{
    endOnInit = true;
    // The OK command posted during initialisation ends the dialog with 7. Number 117 was never
    // registered, so the modal call below gives -1 and the modeless one, asked for an unknown
    // name, gives a null handle.
    EXPECT_EQ(dialogBoxParam(nullptr, MAKEINTRESOURCEA(116), nullptr, recordingDialogProc, 0), 7);
    EXPECT_EQ(dialogBoxParam(nullptr, MAKEINTRESOURCEA(117), nullptr, recordingDialogProc, 0), -1);
    EXPECT_EQ(createDialogParam(nullptr, "nothing", nullptr, recordingDialogProc, 0), nullptr);
}

// Counts the idle messages of the dialog; the test resets it before opening one.
int idleNotes = 0;

// An owner that cancels its modal dialog the second time the dialog waits for input.
LRESULT idleOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The counter comes last in the condition, so other messages do not raise it. The first note
    // posts an edit notification, which the dialog handles before waiting again. That wait brings
    // the second note, which posts Cancel.
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && ++idleNotes == 2)
        postMessage(reinterpret_cast<HWND>(lParam), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    else if (message == WM_ENTERIDLE)
        postMessage(reinterpret_cast<HWND>(lParam), WM_COMMAND, MAKEWPARAM(101, EN_CHANGE), 0);
    return defWindowProc(window, message, wParam, lParam);
}

TEST_F(ControlTest, AModalDialogTellsItsOwnerEachTimeItWaits)
{
    WNDCLASSA ownerClass{};
    ownerClass.lpfnWndProc = idleOwnerProc;
    ownerClass.lpszClassName = "IdleOwner";
    registerClass(ownerClass);
    const HWND owner =
        createWindowEx(0, "IdleOwner", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    idleNotes = 0;
    // Cancel ends the dialog with 8. If the owner were told just once, the Cancel would never be
    // posted and this call would not return.
    EXPECT_EQ(dialogBoxParam(nullptr, MAKEINTRESOURCEA(116), owner, recordingDialogProc, 0), 8);
    EXPECT_EQ(idleNotes, 2);
    ASSERT_GE(seen.size(), 2u);
    // The last record is the Cancel, so the one before it is the edit notification posted at the
    // first wait.
    EXPECT_EQ(seen[seen.size() - 2].id, 101);
    destroyWindow(owner);
    unregisterClass("IdleOwner", nullptr);
}

TEST_F(ControlTest, CloseBecomesCancel)
{
    const HWND dialog = createDialogParam(nullptr, MAKEINTRESOURCEA(116), nullptr, recordingDialogProc, 0);
    sendMessage(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(seen.back().message, WM_COMMAND);
    EXPECT_EQ(seen.back().id, IDCANCEL);
    destroyWindow(dialog);
}

} // namespace

#include "platform/win/PeripheryPainter.h"

namespace {

TEST_F(ControlTest, PainterLaysOutDialogsAndPopupsWithoutAContext)
{
    const HWND dialog = createDialogParam(nullptr, MAKEINTRESOURCEA(116), nullptr, recordingDialogProc, 0);
    showWindow(dialog, SW_SHOW);
    // A popup without a parent, so the painter has to count it as a window of its own and not as a
    // control of the dialog.
    const HWND popup = createWindowEx(0, "static", "tip text", WS_POPUP | WS_BORDER, 10, 10, 60, 16, nullptr, nullptr,
                                      nullptr, nullptr);
    setWindowFill(popup, 0x80FFFF);
    showWindow(popup, SW_SHOW);
    PeripheryFrame frame = paintPeriphery(640, 480);
    // The dialog and the popup make 2 windows, and the template's items make 7 controls. Layout
    // yields vertices although nothing is rendered.
    EXPECT_EQ(frame.windows, 2);
    EXPECT_EQ(frame.controls, 7);
    EXPECT_GT(frame.vertices, 0);
    EXPECT_FALSE(frame.rendered);

    // A press and release over the check box and over OK act as clicks.
    for (int id : {102, IDOK}) {
        RECT r;
        getWindowRect(getDlgItem(dialog, id), &r);
        // A point 4 pixels in from the left edge and halfway down, with the button pressed.
        PeripheryPointer pointer{r.left + 4, (r.top + r.bottom) / 2, true};
        paintPeriphery(640, 480, &pointer);
        // A click needs two frames: the press in the first and the release over the same control
        // in the second.
        pointer.down = false;
        paintPeriphery(640, 480, &pointer);
        EXPECT_EQ(seen.back().id, id);
    }
    // One press and release must toggle the box exactly once; a second toggle would clear it
    // again.
    EXPECT_EQ(sendMessage(getDlgItem(dialog, 102), BM_GETCHECK, 0, 0), 1);

    destroyWindow(popup);
    // Hiding is enough to take the dialog out of the layout, even though it still exists.
    showWindow(dialog, SW_HIDE);
    frame = paintPeriphery(640, 480);
    EXPECT_EQ(frame.windows, 0);
    destroyWindow(dialog);
    shutdownPeriphery();
}

// A parent that keeps the tree notifications it gets.
std::vector<NMTREEVIEWA> treeNotes;
LRESULT treeParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stores a copy, because the structure behind lParam belongs to the sender and need not
    // outlast the message.
    if (message == WM_NOTIFY)
        treeNotes.push_back(*reinterpret_cast<const NMTREEVIEWA*>(lParam));
    return defWindowProc(window, message, wParam, lParam);
}

// Inserts an item with a text and a number and returns its handle, or null when the tree refuses
// it. The mask names the two fields that are filled in; the others are not set here.
HTREEITEM insertItem(HWND tree, HTREEITEM parent, HTREEITEM after, const char* text, LPARAM value)
{
    TVINSERTSTRUCTA insert;
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.lParam = value;
    return reinterpret_cast<HTREEITEM>(sendMessage(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Returns the item's text, or "?" when the tree does not know the handle. The buffer holds 15
// characters and the terminator, enough for the names used here.
std::string itemText(HWND tree, HTREEITEM item)
{
    char text[16] = {};
    TVITEMA get;
    get.mask = TVIF_TEXT;
    get.hItem = item;
    get.pszText = text;
    get.cchTextMax = sizeof text;
    return sendMessage(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)) ? text : "?";
}

// Items inserted first, last, sorted and after a sibling come back in that order; selecting and
// opening by the user notify the parent; deleting an item takes its children along.
TEST_F(ControlTest, TreeViewKeepsItsItemsInOrderAndNotifiesItsParent)
{
    WNDCLASSA parentClass{};
    parentClass.lpfnWndProc = treeParentProc;
    parentClass.lpszClassName = "TreeParent";
    registerClass(parentClass);
    treeNotes.clear();
    // The tree is created directly, with no dialog made first in this test, so the control classes
    // are registered explicitly.
    registerControlClasses();
    const HWND parent = createWindowEx(0, "TreeParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                       nullptr, nullptr);
    // For a child window the menu argument carries its id; the 9 returns as idFrom in the
    // notifications.
    const HWND tree = createWindowEx(0, "SysTreeView32", "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 0, 0, 150, 150,
                                     parent, reinterpret_cast<HMENU>(9), nullptr, nullptr);
    if (!tree) {
        destroyWindow(parent);
        FAIL() << "no tree view class";
    }
    // Sorting ignores case, so "alpha" goes before "Mid" although a capital M has the lower
    // character code. A null parent means the root, as for "last". The remaining two are placed at
    // the very front and right behind Mid, whatever their text.
    const HTREEITEM m = insertItem(tree, TVI_ROOT, TVI_SORT, "Mid", 2);
    insertItem(tree, TVI_ROOT, TVI_SORT, "alpha", 1);
    insertItem(tree, nullptr, TVI_LAST, "last", 9);
    insertItem(tree, TVI_ROOT, TVI_FIRST, "zz-first", 0);
    insertItem(tree, TVI_ROOT, m, "after-mid", 3);
    const HTREEITEM child = insertItem(tree, m, TVI_LAST, "child", 7);
    // An unknown parent gives a null handle and adds nothing, so the count below is five roots and
    // one child.
    EXPECT_EQ(insertItem(tree, reinterpret_cast<HTREEITEM>(4242), TVI_LAST, "orphan", 0), nullptr);

    std::vector<std::string> roots;
    for (auto item = reinterpret_cast<HTREEITEM>(sendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = reinterpret_cast<HTREEITEM>(sendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
        roots.push_back(itemText(tree, item));
    EXPECT_EQ(roots, (std::vector<std::string>{"zz-first", "alpha", "Mid", "after-mid", "last"}));
    EXPECT_EQ(sendMessage(tree, TVM_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(sendMessage(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(child))), m);

    EXPECT_EQ(visibleTreeRows(tree).size(), 5u) << "the child is hidden while Mid is shut";
    // Opens Mid as a user would, which sends the first of the two notifications expected below.
    // The inserts before it sent none.
    toggleTreeItem(tree, m);
    const auto rows = visibleTreeRows(tree);
    ASSERT_EQ(rows.size(), 6u);
    // Mid is row 2, so its child appears in row 3, one level deeper and ahead of "after-mid".
    EXPECT_EQ(rows[3].text, "child");
    EXPECT_EQ(rows[3].depth, 1);
    pickTreeItem(tree, child);
    ASSERT_EQ(treeNotes.size(), 2u);
    EXPECT_EQ(treeNotes[0].hdr.code, TVN_ITEMEXPANDEDA);
    EXPECT_EQ(treeNotes[0].action, TVE_EXPAND);
    EXPECT_EQ(treeNotes[1].hdr.code, TVN_SELCHANGEDA);
    EXPECT_EQ(treeNotes[1].hdr.idFrom, 9u);
    EXPECT_EQ(treeNotes[1].action, TVC_BYMOUSE);
    EXPECT_EQ(treeNotes[1].itemNew.hItem, child);
    // The number given at insertion comes back with the selection, so a parent can identify the
    // item without asking the tree.
    EXPECT_EQ(treeNotes[1].itemNew.lParam, 7);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(sendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), child);

    EXPECT_TRUE(sendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(m)));
    // Mid and its child are both gone, which takes the count from 6 to 4.
    EXPECT_EQ(sendMessage(tree, TVM_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(sendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), 0) << "the selected child went with its parent";
    // The old handle of the child must be refused and not resolve to another item.
    EXPECT_EQ(itemText(tree, child), "?");

    // The painter lays the tree out as one control.
    EXPECT_EQ(paintPeriphery(640, 480).controls, 1);
    destroyWindow(parent);
    shutdownPeriphery();
}

} // namespace
