/*
 * Runs dialogs against the windowing layer and checks that control bindings carry values both
 * ways. A test binds variables to control identifiers on the dialog's host and then runs the
 * dialog, which loads the variables into the controls. From there it sends messages, moves the
 * focus or applies events straight to binding rows, and compares variable and control. Binding has
 * to come before running, since the load happens on opening. Rows come from one table shared by
 * all hosts, so several checks count free rows to see that a host gives back what it took.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "core/window/ControlBindings.h"
#include "core/window/Framework.h"
#include "core/window/KRVApplication.h"
#include "core/window/KRVDialog.h"
#include "platform/win/Controls.h"
#include "platform/win/Dialogs.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

using namespace win;

constexpr int EditId = 1001, FloatId = 1002, ListId = 1003, ComboId = 1004, BarId = 1005, CheckId = 1006;
// The radio buttons need consecutive identifiers, because a radio binding is given as a first and
// a last identifier. Here they are 1010 to 1012.
constexpr int RadioFirst = 1010;

// Item order matters: the Tab test expects the focus to go from the first edit field to the
// second, so the two must stay neighbours.
DialogTemplate settingsTemplate()
{
    DialogTemplate t;
    t.title = "Settings";
    t.items = {
        {"edit", "", EditId, WS_VISIBLE, 0, 0, 40, 10},
        {"edit", "", FloatId, WS_VISIBLE, 0, 12, 40, 10},
        {"listbox", "", ListId, WS_VISIBLE | LBS_NOTIFY, 50, 0, 40, 40},
        {"combobox", "", ComboId, WS_VISIBLE | CBS_DROPDOWN, 50, 44, 40, 40},
        {"scrollbar", "", BarId, WS_VISIBLE, 0, 24, 40, 8},
        {"button", "Flag", CheckId, WS_VISIBLE | BS_AUTOCHECKBOX, 0, 34, 40, 10},
        {"button", "A", RadioFirst, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 46, 20, 10},
        {"button", "B", RadioFirst + 1, WS_VISIBLE | BS_AUTORADIOBUTTON, 20, 46, 20, 10},
        {"button", "C", RadioFirst + 2, WS_VISIBLE | BS_AUTORADIOBUTTON, 40, 46, 20, 10},
        {"button", "OK", IDOK, WS_VISIBLE | BS_PUSHBUTTON, 0, 60, 20, 10},
    };
    return t;
}

// Registers the template under identifier 116, which the tests pass to run. Identifier 99 is left
// unregistered and serves as the template that cannot be opened.
class KRVDialogTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        registerDialogTemplate(nullptr, MAKEINTRESOURCEA(116), settingsTemplate());
    }
    void TearDown() override
    {
        unregisterDialogTemplate(nullptr, MAKEINTRESOURCEA(116));
        FrameworkTest::TearDown();
    }
    // Looks the control up through the host's window, so it is meant for use once run has opened
    // the dialog.
    HWND item(int id) const { return getDlgItem(dialog.host.window, id); }
    // Takes the focus before setting the text. The field then loses the focus when the test moves
    // on, and that loss is what stores the text in the bound variable.
    void type(int id, const char* text)
    {
        setFocus(item(id));
        setWindowText(item(id), text);
    }
    KRVDialog dialog;
};

TEST_F(KRVDialogTest, BoundControlsLoadOnOpenAndStoreOnNotifications)
{
    // The scroll position starts at 98 so that one page down would overshoot the upper bound of
    // 100.
    std::int32_t number = 3, listIndex = 1, position = 98, flags = 0, radio = 2;
    float ratio = 0.5f;
    const char* names[] = {"north", "south", "east"};
    // A binding returns its row number, and a negative number means it got no row.
    ASSERT_GE(bindInt(dialog.host, EditId, &number, 0, 10), 0);
    bindFloat(dialog.host, FloatId, &ratio, 0.0f, 1.0f);
    bindListIndex(dialog.host, ListId, &listIndex, names, 3);
    bindScroll(dialog.host, BarId, &position, 0, 100);
    bindCheckBit(dialog.host, CheckId, &flags, 3);
    bindRadioRange(dialog.host, RadioFirst, RadioFirst + 2, &radio);

    // For a modeless dialog the result of run is the window handle, hence the cast. A modal run
    // returns the identifier that ended it instead.
    const auto window = reinterpret_cast<HWND>(dialog.run(nullptr, MAKEINTRESOURCEA(116), nullptr, nullptr, KRVDialogModeless));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowText(item(EditId)), "3");
    EXPECT_EQ(windowText(item(FloatId)), "0.500000");
    EXPECT_EQ(sendMessage(item(ListId), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(sendMessage(item(ListId), LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(sendMessage(item(BarId), SBM_GETPOS, 0, 0), 98);
    EXPECT_EQ(sendMessage(item(RadioFirst + 2), BM_GETCHECK, 0, 0), 1);

    // Typed numbers are clamped and written back only when corrected.
    type(EditId, "25");
    // Typing here takes the focus from the first field and so stores it: 25 is above the bound
    // maximum of 10, so variable and field both become 10.
    type(FloatId, "0.25");
    EXPECT_EQ(number, 10);
    EXPECT_EQ(windowText(item(EditId)), "10");
    type(EditId, "7");
    setFocus(item(CheckId));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(windowText(item(EditId)), "7");
    EXPECT_FLOAT_EQ(ratio, 0.25f);
    type(EditId, "abc");
    setFocus(item(CheckId));
    EXPECT_EQ(number, 7) << "no number leaves the value";

    pickListEntry(item(ListId), 2);
    EXPECT_EQ(listIndex, 2);
    clickButton(item(CheckId));
    // The check box is bound to bit 3, so ticking it gives 1 << 3 = 8 and would leave other bits
    // alone.
    EXPECT_EQ(flags, 8);
    clickButton(item(RadioFirst));
    // The variable holds the offset from the first radio button, not an identifier: 1010 gives 0,
    // 1012 gives 2.
    EXPECT_EQ(radio, 0);
    EXPECT_EQ(sendMessage(item(RadioFirst + 2), BM_GETCHECK, 0, 0), 0);

    // Page is (100 - 0 + 8) / 16 = 6; the result is clamped.
    sendMessage(window, WM_COMMAND, MAKEWPARAM(BarId, 0), reinterpret_cast<LPARAM>(item(BarId)));
    applyChainEvent(dialog.host.bindings, BarId, item(BarId), SB_PAGEDOWN, window, 1);
    // 98 + 6 = 104 is past the range, so the position stops at 100.
    EXPECT_EQ(position, 100);
    // A thumb event carries its position in the high word of the code, here 40, with the scroll
    // code in the low word.
    applyChainEvent(dialog.host.bindings, BarId, item(BarId), static_cast<int>(MAKEWPARAM(SB_THUMBTRACK, 40)), window, 1);
    EXPECT_EQ(position, 40);
    EXPECT_EQ(sendMessage(item(BarId), SBM_GETPOS, 0, 0), 40);

    // Leaving by OK stores the field that still has the focus, ends the dialog and frees its rows.
    const int freeBefore = countFreeBindings();
    type(FloatId, "3.5");
    sendMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    EXPECT_FLOAT_EQ(ratio, 1.0f);
    EXPECT_FALSE(isWindow(window));
    EXPECT_EQ(dialog.open, 0);
    // Eight rows come back: one each for the integer, float, list, scroll bar and check box, and
    // three for the radio range, which takes a row per button.
    EXPECT_EQ(countFreeBindings(), freeBefore + 8);
    // The host holds the head of its row chain, and -1 means the chain is empty.
    EXPECT_EQ(dialog.host.bindings, -1);
}

std::intptr_t lastResult = 0;
// Ends a modal dialog that nobody clicks. The command is posted, not sent, so it waits in the
// queue until initialisation is over and the modal loop runs. Returning 0 for it leaves the
// closing to the dialog itself.
int endWith(KRVDialog*, HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG)
        postMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<int>(lastResult), 0), 0);
    return 0;
}

TEST_F(KRVDialogTest, ModalDialogWithoutCommandHandlerEndsWithTheButtonsIdentifier)
{
    for (std::intptr_t button : {IDOK, IDCANCEL}) {
        lastResult = button;
        EXPECT_EQ(dialog.run(nullptr, MAKEINTRESOURCEA(116), endWith, nullptr, -1), button);
        EXPECT_EQ(dialog.open, 0);
    }
    // No window comes up here, so endWith gets no chance to post anything, and run has to return
    // -1 by itself.
    EXPECT_EQ(dialog.run(nullptr, MAKEINTRESOURCEA(99), endWith, nullptr, 0), -1);
    EXPECT_EQ(dialog.open, 0) << "a dialog that never came up may be run again";
}

// The pump hands keys of a modeless dialog's controls to the dialog manager: Tab moves the focus,
// Enter ends the dialog as OK (storing the edit field being typed in first).
TEST_F(KRVDialogTest, ModelessDialogTakesTabAndEnterThroughThePump)
{
    std::int32_t number = 0;
    bindInt(dialog.host, EditId, &number, 0, 100);
    const auto window = reinterpret_cast<HWND>(dialog.run(nullptr, MAKEINTRESOURCEA(116), nullptr, nullptr, KRVDialogModeless));
    ASSERT_NE(window, nullptr);
    setFocus(item(EditId));
    setWindowText(item(EditId), "42");
    // The keys are posted because the pump only sees queued messages; a sent one would go straight
    // to the control's procedure.
    postMessage(item(EditId), WM_KEYDOWN, VK_TAB, 1);
    theApp.pumpMessages();
    EXPECT_EQ(getFocus(), item(FloatId));
    EXPECT_EQ(number, 42) << "leaving the field stored it";
    postMessage(item(FloatId), WM_KEYDOWN, VK_RETURN, 1);
    theApp.pumpMessages();
    EXPECT_EQ(dialog.open, 0);
    EXPECT_FALSE(isWindow(window));
    EXPECT_EQ(modelessDialogs.count, 0);
}

TEST_F(KRVDialogTest, ComboFilterSortsDropsDuplicatesAndFiltersOnAsterisk)
{
    const char* words[] = {"b", "a", "b"};
    char buffer[BoundTextSize] = "";
    const int row = bindComboFilter(dialog.host, ComboId, buffer, words, 3);
    // The caller's own array is sorted in place, and the row keeps the number of distinct words:
    // b, a, b becomes a, b with a count of 2.
    EXPECT_EQ(controlBindings[row].second, 2);
    EXPECT_STREQ(words[0], "a");
    EXPECT_STREQ(words[1], "b");

    const char* towns[] = {"Brisk", "Oslo", "Paris", "Riga", "Trim"};
    bindComboFilter(dialog.host, ComboId, buffer, towns, 5);
    const auto window = reinterpret_cast<HWND>(dialog.run(nullptr, MAKEINTRESOURCEA(116), nullptr, nullptr, KRVDialogModeless));
    const HWND combo = item(ComboId);
    EXPECT_EQ(sendMessage(combo, CB_GETCOUNT, 0, 0), 5);
    // The match ignores case and may lie anywhere in the word, so "ri" keeps Brisk, Paris, Riga
    // and Trim and drops Oslo.
    for (char c : std::string("ri*"))
        sendMessage(combo, WM_CHAR, static_cast<WPARAM>(c), 0);
    std::vector<std::string> shown;
    for (int i = 0; i < sendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
        // CB_GETLBTEXT takes no buffer size, so the buffer must hold the longest entry and its
        // terminator.
        char text[32];
        sendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        shown.emplace_back(text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Brisk", "Paris", "Riga", "Trim"}));
    destroyWindow(window);
    EXPECT_EQ(dialog.open, 0);
}

TEST_F(KRVDialogTest, FullTableBindsNoGroupAndReportsFreeRows)
{
    KRVControlHost filler;
    std::int32_t value = 0;
    // Leaves exactly three rows free. The falling count also gives each filler tip a different
    // identifier.
    while (countFreeBindings() > 3)
        ASSERT_GE(bindTip(filler, 5000 + countFreeBindings()), 0);
    // Five buttons need five rows but three are free, so the call returns that number and binds
    // none of them.
    EXPECT_EQ(bindRadioRange(dialog.host, RadioFirst, RadioFirst + 4, &value), 3);
    EXPECT_EQ(dialog.host.bindings, -1);
    bindTip(filler, 1);
    bindTip(filler, 2);
    bindTip(filler, 3);
    EXPECT_EQ(bindInt(dialog.host, EditId, &value, 0, 1), -1);
    releaseBindings(filler);
    // The filler owned all the rows in use, so releasing it must empty the table; the failed
    // binding left nothing behind.
    EXPECT_EQ(countFreeBindings(), ControlBindingRows);
}

} // namespace

namespace {

TEST_F(KRVDialogTest, ImageButtonsCycleAndShowTheirCells)
{
    std::int32_t flags = 0, state = 0;
    // Bit 2 chooses the cell: clear shows 10, set shows 11. One click therefore turns the flags
    // from 0 into 1 << 2 = 4.
    const int toggle = bindImageToggle(dialog.host, CheckId, &flags, 2, 5, 10, 11);
    const int cycle = bindImageCycle(dialog.host, RadioFirst + 1, &state, 6, 20, 21, 22);
    const auto window = reinterpret_cast<HWND>(dialog.run(nullptr, MAKEINTRESOURCEA(116), nullptr, nullptr, KRVDialogModeless));
    BoundButtonLook look;
    ASSERT_TRUE(boundButtonLook(toggle, nullptr, &look));
    EXPECT_EQ(look.strip, 5);
    EXPECT_EQ(look.cell, 10);
    applyControlEvent(item(CheckId), toggle, BN_CLICKED, window, 1);
    EXPECT_EQ(flags, 4);
    boundButtonLook(toggle, nullptr, &look);
    EXPECT_EQ(look.cell, 11);

    // Each look is read before the click that follows it, so the fourth one shows the state
    // wrapping from 2 back to 0.
    const int cells[] = {20, 21, 22, 20};
    for (int expected : cells) {
        boundButtonLook(cycle, nullptr, &look);
        EXPECT_EQ(look.cell, expected);
        applyControlEvent(item(RadioFirst + 1), cycle, BN_CLICKED, window, 1);
    }
    DRAWITEMSTRUCT draw;
    draw.CtlID = CheckId;
    draw.hwndItem = item(CheckId);
    EXPECT_EQ(drawBoundButton(dialog.host.bindings, CheckId, &draw), 1);
    // An identifier without a row in the chain gives 0, which tells the caller that nothing was
    // drawn.
    EXPECT_EQ(drawBoundButton(dialog.host.bindings, 4242, &draw), 0);
    destroyWindow(window);
}

TEST_F(KRVDialogTest, RowsWithoutAVariableOrWithABadBitAreSkipped)
{
    const int plain = bindInt(dialog.host, EditId, nullptr, 0, 9);
    // Bit 40 does not exist in a 32-bit variable, so this row has two reasons to be passed over.
    const int bad = bindCheckBit(dialog.host, CheckId, nullptr, 40);
    const auto window = reinterpret_cast<HWND>(dialog.run(nullptr, MAKEINTRESOURCEA(116), nullptr, nullptr, KRVDialogModeless));
    setWindowText(item(EditId), "5");
    applyControlEvent(item(EditId), plain, EN_KILLFOCUS, window, 1);
    applyControlEvent(item(CheckId), bad, BN_CLICKED, window, 1);
    EXPECT_EQ(windowText(item(EditId)), "5");
    destroyWindow(window);
}

} // namespace
