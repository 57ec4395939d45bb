/*
 * Tests the bars docked to a window's edges and what they carry: controls placed by the builder
 * functions, tooltips, a scroll bar and a tree view. The fixture creates a frameless owner of 400
 * by 300 at the screen's origin, so screen coordinates can be compared directly with positions in
 * the owner. Messages reaching the owner are recorded in ownerMessages, which shows what a bar
 * passes on. Timers and mouse moves are sent by hand, so no test has to wait. Tooltip state is
 * static and shared by all bars, so it is cleared after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FrameworkFixture.h"
#include "core/window/ControlBindings.h"
#include "core/window/ControlBuilders.h"
#include "core/window/KRVBar.h"
#include "core/window/KRVTooltip.h"
#include "core/window/KRVWindow.h"
#include "platform/win/Controls.h"
#include "platform/win/Input.h"
#include "platform/win/Timer.h"
#include "platform/win/TreeView.h"
#include "platform/win/Window.h"

namespace {

using namespace win;

// Global because the handler is a plain function with no object to write to. It also collects
// creation messages, so a test clears it before the action it wants to observe.
std::vector<UINT> ownerMessages;
// Answers 0 even for what it records, and the owner still lays out its bars and stores scroll
// positions.
int recordingHandler(KRVWindow*, HWND, UINT message, WPARAM, LPARAM)
{
    ownerMessages.push_back(message);
    return 0;
}

class KRVBarTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        ownerMessages.clear();
        owner.style = WS_POPUP;
        owner.x = 0;
        owner.y = 0;
        owner.width = 400;
        owner.height = 300;
        ASSERT_EQ(owner.create("owner", 0, recordingHandler, nullptr, 0, 0), 1);
    }
    void TearDown() override
    {
        // Done while the framework still runs, as a tooltip left up would carry over into the next
        // test.
        KRVTooltip::hide(-1, -1);
        FrameworkTest::TearDown();
    }
    KRVWindow owner;
};

TEST_F(KRVBarTest, BarsTakeTheirEdgesAndOneOfEachTypeIsAllowed)
{
    KRVBar bottom, top, second;
    ASSERT_NE(bottom.create(&owner, 50, -1, KRVBarBottom), nullptr);
    ASSERT_NE(top.create(&owner, 51, -1, KRVBarTop), nullptr);
    // The bottom edge is taken, so this bar must stay closed and the owner must keep pointing to
    // the first one.
    EXPECT_EQ(second.create(&owner, 52, -1, KRVBarBottom), nullptr);
    EXPECT_EQ(second.open, 0);
    EXPECT_EQ(owner.bottomBar, &bottom);

    RECT r;
    getWindowRect(bottom.host.window, &r);
    EXPECT_EQ(r.top, 300 - 23);
    EXPECT_EQ(r.right - r.left, 400);
    getWindowRect(top.host.window, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom - r.top, 32);

    // A resize of the owner lays its bars out again.
    moveWindow(owner.getWindow(), 0, 0, 500, 200, TRUE);
    getWindowRect(bottom.host.window, &r);
    // The bar keeps its height of 23 and follows the new bottom edge, from 277 to 177, while its
    // width grows to 500.
    EXPECT_EQ(r.top, 200 - 23);
    EXPECT_EQ(r.right - r.left, 500);
}

TEST_F(KRVBarTest, BuildersRunLeftToRightMeasuringTheirLabels)
{
    KRVBar bar;
    ASSERT_NE(bar.create(&owner, 60, -1, KRVBarBottom), nullptr);
    // The -1 arguments leave position and size to the builder, which pads the label with spaces
    // and measures it.
    const int first = addButton(bar.host, "OK", 100, -1, -1, -1, -1, -1);
    const int second = addButton(bar.host, "Cancel", 101, -1, -1, -1, -1, -1);
    ASSERT_EQ(first, 100);
    ASSERT_EQ(second, 101);
    RECT a, b;
    getWindowRect(getDlgItem(bar.host.window, first), &a);
    getWindowRect(getDlgItem(bar.host.window, second), &b);
    const int barTop = 300 - 23;
    EXPECT_EQ(a.left, 5);
    EXPECT_EQ(a.right - a.left, getTextExtent(" OK ").cx + 8);
    // Buttons start at 5 with gaps of 4. A first label 30 wide gives a button of 38, so the second
    // starts at 5 + 38 + 4 = 47.
    EXPECT_EQ(b.left, 5 + (a.right - a.left) + 4);
    EXPECT_EQ(a.top, b.top);
    // Centres a button 21 high in the bar of 23, which leaves 1 pixel above it.
    EXPECT_EQ(a.top - barTop, (23 - 13 - 8) / 2);
    EXPECT_EQ(windowText(getDlgItem(bar.host.window, first)), " OK ");

    // A full control table grows.
    for (int i = 0; i < 12; ++i)
        ASSERT_GE(addStatic(bar.host, "x", 200 + i, -1, 0, 0, 10, 10), 0);
    // The size of the table after growing, not the number of controls, which is 14 with the two
    // buttons.
    EXPECT_EQ(bar.host.controls.size(), 35u);
}

TEST_F(KRVBarTest, KeysOfPushButtonsGoToTheParentAndEditFieldsKeepThem)
{
    KRVBar bar;
    bar.create(&owner, 61, -1, KRVBarBottom);
    const HWND button = getDlgItem(bar.host.window, addButton(bar.host, "Go", 110, -1, -1, -1, -1, -1));
    const HWND edit = getDlgItem(bar.host.window, addEdit(bar.host, 60, -1, 111, -1, -1, -1));
    ownerMessages.clear();
    sendMessage(button, WM_KEYDOWN, 'A', 0);
    EXPECT_NE(std::find(ownerMessages.begin(), ownerMessages.end(), WM_KEYDOWN), ownerMessages.end());
    sendMessage(edit, WM_CHAR, 'z', 0);
    EXPECT_EQ(windowText(edit), "z");
}

TEST_F(KRVBarTest, TooltipShowsAfterRestOnBoundControlAndClickRemovesIt)
{
    KRVBar bar;
    bar.create(&owner, 62, -1, KRVBarBottom);
    const int id = addButton(bar.host, "Help", 120, -1, -1, -1, -1, -1);
    bindTip(bar.host, id);
    setBindingTip(bar.host, id, "Shows help");
    RECT r;
    const HWND button = getDlgItem(bar.host.window, id);
    getWindowRect(button, &r);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    setCursorPos(x, y);

    // The position travels in screen coordinates, packed into the lParam. The move only arms the
    // timer.
    sendMessage(bar.host.window, KRVMsgControlMouseMove, 0, MAKELPARAM(x, y));
    EXPECT_TRUE(KRVTooltip::timerArmed);
    EXPECT_EQ(KRVTooltip::window, nullptr) << "nothing before the timer";
    // Stands for the timer running out.
    sendMessage(bar.host.window, WM_TIMER, 1, 0);
    ASSERT_NE(KRVTooltip::window, nullptr);
    EXPECT_EQ(windowText(KRVTooltip::window), "Shows help");
    EXPECT_NE(std::find(ownerMessages.begin(), ownerMessages.end(), KRVMsgTooltip), ownerMessages.end());
    RECT tip;
    getWindowRect(KRVTooltip::window, &tip);
    EXPECT_EQ(tip.left, x);

    // Kept because the click sets the static handle to null, and the old window must be shown to
    // be gone.
    const HWND shownWindow = KRVTooltip::window;
    sendMessage(button, WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(isWindow(shownWindow));
    EXPECT_EQ(KRVTooltip::window, nullptr);

    // Near the screen's right edge the tooltip ends exactly at it.
    KRVTooltip::anchor = POINT{getSystemMetrics(SM_CXSCREEN) - 3, 10};
    KRVTooltip::show();
    ASSERT_NE(KRVTooltip::window, nullptr);
    getWindowRect(KRVTooltip::window, &tip);
    EXPECT_EQ(tip.right, getSystemMetrics(SM_CXSCREEN));

    // The bar's window going away takes the tooltip with it.
    const HWND last = KRVTooltip::window;
    bar.destroy();
    EXPECT_FALSE(isWindow(last));
}

TEST_F(KRVBarTest, ScrollBarBarLoadsAndStoresItsBinding)
{
    KRVBar bar;
    std::int32_t position = 30;
    ASSERT_NE(bar.createScrollBar(&owner, 70, -1, -1), nullptr);
    bindScroll(bar.host, 70, &position, 0, 100);
    // Copies the bound variable into the control, which is why the position reads 30 next.
    bar.loadControls(1);
    EXPECT_EQ(sendMessage(bar.host.window, SBM_GETPOS, 0, 0), 30);
    // A scroll bar reports to its parent, so the message goes to the owner with the bar's window
    // as lParam. The line step is written straight back to the variable, from 30 to 31.
    sendMessage(owner.getWindow(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar.host.window));
    EXPECT_EQ(position, 31);
    EXPECT_EQ(owner.verticalScrollBar, &bar);
}

TEST_F(KRVBarTest, TreeViewBuilderAddsSortedRootItemsAndRefusesBackslashes)
{
    KRVBar bar;
    // Makes the bar high enough for the tree of 100 by 100 placed in it.
    bar.thickness = 120;
    ASSERT_NE(bar.create(&owner, -1, -1, KRVBarTop), nullptr);
    ASSERT_EQ(addTreeView(bar.host, "", 400, -1, 0, 0, 100, 100), 400);
    const HWND tree = getDlgItem(bar.host.window, 400);
    // The upper part is WS_CHILD, WS_VISIBLE and WS_BORDER; 1F sets the five lowest tree view
    // style bits.
    EXPECT_EQ(windowStyle(tree) & 0xFFFFFFFF, 0x5080001Fu);
    // Here 0 means the item was added; any other answer is a refusal.
    EXPECT_EQ(treeAddRootItem(bar.host, 400, "maps", 2), 0);
    EXPECT_EQ(treeAddRootItem(bar.host, 400, "Keys", 1), 0);
    EXPECT_NE(treeAddRootItem(bar.host, 400, "a\\b", 3), 0);
    const auto rows = visibleTreeRows(tree);
    // Two rows show that the refused name left nothing behind, and "Keys" comes first although it
    // was added second.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "Keys");
    TVITEMA item;
    item.mask = TVIF_PARAM;
    // The second row is "maps", so its lParam must be the 2 given when it was added.
    item.hItem = rows[1].item;
    ASSERT_TRUE(sendMessage(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.lParam, 2);
}

} // namespace
