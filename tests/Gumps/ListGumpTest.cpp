/*
 * Exercises ListGump through its handlers: keys, pointer, scroll bar, entry loading and drawing.
 * Most tests call a handler directly and leave the dispatcher idle, so notifications to the parent
 * stay queued and can be read with notifications(). The scroll arrow test instead posts events and
 * runs the dispatcher, because the press has to travel down to the bar and the report back up to
 * the window. Coordinates rest on the 12 pixel line height of the test fonts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/ListGump.h"
#include "TestFonts.h"
#include "core/Canvas.h"

namespace {

// The parent's notifications, oldest first, as {code, value}.
std::vector<std::pair<int, int>> notifications(const GumpDispatcher& dispatcher)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < dispatcher.pendingCount(); ++i) {
        // Reads the queue without consuming it, so results accumulate over a test; other event
        // types are skipped.
        if (dispatcher.pending(i).type == GumpEvent::Notify)
            out.push_back({dispatcher.pending(i).key, dispatcher.pending(i).x});
    }
    return out;
}

struct ListFixture : ::testing::Test {
    ListFixture()
    {
        root.rect = Rect{0, 0, 640, 480};
        for (int i = 0; i < 10; ++i) {
            names.push_back("ENTRY" + std::to_string(i));
            pointers.push_back(names.back().data());
        }
        // Line height 12: four visible lines.
        list = new ListGump(3, &root, 10, 20, 110, 20 + 4 * 12 + 5, pointers.data(), false, 10, -1);
    }
    void key(int code)
    {
        // Goes straight to the list, so focus and dispatch play no part. The Press bit marks the
        // event as a key going down.
        GumpEvent e(GumpEvent::Key, 0, 0, code, nullptr, nullptr, 0);
        e.modifiers = GumpEvent::Press;
        list->onKey(&e);
    }

    // Declared first, so the fonts are installed before the constructor body builds the list and
    // are removed after the other members are gone.
    testfonts::Installed fonts;
    GumpDispatcher dispatcher;
    Gump root;
    std::vector<std::string> names;
    std::vector<char*> pointers;
    ListGump* list;
};

TEST_F(ListFixture, KeysMoveTheSelectionAndScrollWithIt)
{
    EXPECT_EQ(list->visibleLines, 4);
    EXPECT_EQ(list->bar->track->maximum, 6) << "range 10 - 4 + 1 = 7 positions";
    // With nothing selected, Up leaves the selection at -1.
    key(38);
    EXPECT_EQ(list->selected, -1);
    list->select(0, true);
    key(38);
    EXPECT_EQ(list->selected, 0) << "Up on the first entry changes nothing";
    EXPECT_TRUE(notifications(dispatcher).empty());
    key(34);
    EXPECT_EQ(list->selected, 4);
    EXPECT_EQ(list->bar->getPosition(), 4) << "Page Down scrolls by four";
    EXPECT_EQ(notifications(dispatcher), (std::vector<std::pair<int, int>>{{1, 4}}));
    // The first press goes from 4 to 8; the second would reach 12, past the last index 9, and is
    // ignored.
    key(34);
    key(34);
    EXPECT_EQ(list->selected, 8) << "a page beyond the last entry does nothing";
}

TEST_F(ListFixture, ThePointerSelectsAndScrollsAtTheEdges)
{
    // y is 47, 27 rows below the list's top, which falls in the third line of 12: index 2.
    GumpEvent inside(GumpEvent::LeftDown, 50, 20 + 2 * 12 + 3, 0, nullptr, nullptr, 0);
    list->pointAt(&inside);
    EXPECT_EQ(list->selected, 2);
    // Below the bottom edge at 73 the selection is dropped and the list scrolls by one line per
    // call.
    GumpEvent below(GumpEvent::Move, 50, 200, 0, nullptr, nullptr, 0);
    list->pointAt(&below);
    EXPECT_EQ(list->selected, -1);
    EXPECT_EQ(list->bar->getPosition(), 1);
    GumpEvent above(GumpEvent::Move, 50, 5, 0, nullptr, nullptr, 0);
    list->pointAt(&above);
    EXPECT_EQ(list->bar->getPosition(), 0);
    list->pointAt(&above);
    EXPECT_EQ(list->bar->getPosition(), 0);
    // y 25 lies over a line, yet the value reported is -1: the release reports the selection left
    // by pointAt and does not pick a new one.
    GumpEvent up(GumpEvent::LeftUp, 50, 25, 0, nullptr, nullptr, 0);
    list->onMouse(&up);
    EXPECT_EQ(notifications(dispatcher).back(), (std::pair<int, int>{1, -1}));
}

TEST_F(ListFixture, TheScrollBarsDownArrowScrollsTheListAndTheParentHearsOfIt)
{
    struct Listener : Gump {
        int scrolled = 0;
        Listener() : Gump(GumpId(1), nullptr, AllButIdle) { rect = Rect{0, 0, 640, 480}; }
        // The comparison adds 1 for code 3 and 0 for others, so unrelated notifications do not
        // disturb the count.
        int onActivate(GumpEvent* e) override { return scrolled += e->key == 3; }
    };
    auto* window = new Listener;
    dispatcher.pushGump(window);
    auto* scrolling = new ListGump(4, window, 10, 20, 110, 20 + 4 * 12 + 5, pointers.data(), false, 10, -1);
    // Scroll reports have to be asked for: in the key test the list scrolls without this call and
    // queues just {1, 4}.
    scrolling->setNotifyOnScroll();
    // The bar (10 wide, 52 long) sits at x 89 of the list; its down arrow fills its last 9 rows.
    const int arrowX = 10 + 89 + 4;
    const int arrowY = 20 + 52 - 4;
    dispatcher.postNotify(GumpEvent(GumpEvent::LeftDown, arrowX, arrowY, 0, nullptr, nullptr, 0));
    dispatcher.run();
    // A held arrow steps again on later runs. Here the second run handles the release, so the
    // position stays at 1.
    dispatcher.postNotify(GumpEvent(GumpEvent::LeftUp, arrowX, arrowY, 0, nullptr, nullptr, 0));
    dispatcher.run();
    EXPECT_EQ(scrolling->bar->getPosition(), 1);
    EXPECT_EQ(window->scrolled, 1);
}

TEST_F(ListFixture, CountedSortedAndRecordEntries)
{
    char beta[] = "beta", upper[] = "Alpha", lower[] = "alpha";
    char* items[] = {beta, upper, lower, nullptr};
    // A count of -1 makes the list count for itself, here up to the null pointer. The last
    // argument of -1 goes with an array of pointers.
    list->setEntries(items, true, -1, -1);
    EXPECT_EQ(list->count, 3);
    EXPECT_STREQ(list->getEntry(0), "Alpha");
    EXPECT_STREQ(list->getEntry(1), "alpha");
    EXPECT_STREQ(list->getEntry(2), "beta");
    EXPECT_EQ(list->getEntry(3), nullptr);
    char records[3][8] = {"ONE", "TWO", ""};
    // With a record size of 8 the entries lie inline, 8 bytes apart, and the empty record ends the
    // list.
    list->setEntries(records, false, -1, 8);
    EXPECT_EQ(list->count, 2);
    EXPECT_STREQ(list->getEntry(1), "TWO");
}

TEST_F(ListFixture, DrawsFrameSelectionAndEntriesVerbatim)
{
    // Must appear as typed; used as a print format it would consume arguments that do not exist.
    char format[] = "%s%n";
    char plain[] = "AB";
    char* items[] = {plain, format, nullptr};
    list->setEntries(items, false, -1, -1);
    list->select(1, false);
    Canvas canvas;
    canvas.create(100, 53, 8, nullptr, 0);
    canvas.clear(0);
    {
        gumps::CanvasScope scope(&canvas);
        list->draw(nullptr, 0, 0);
    }
    auto at = [&canvas](int x, int y) { return canvas.getPixel(x, y) & 0xFF; };
    EXPECT_EQ(at(0, 0), gumps::interfaceColour(0));
    EXPECT_EQ(at(50, 40), gumps::interfaceColour(5));
    // Line k's baseline at 1 + (k + 1) * 12; glyph tops 12 above it.
    EXPECT_EQ(at(3, 1), 'A');
    // Text starts at x 3, so 'B' begins at 3 + 6 = 9. Row 12 is the last one above the selection
    // bar.
    EXPECT_EQ(at(9, 12), 'B');
    // Line 1 selected: the bar from y 13 to 24 under the text; its text "%s%n" as it stands.
    EXPECT_EQ(at(50, 20), gumps::interfaceColour(8));
    EXPECT_EQ(at(3, 13), '%');
    EXPECT_EQ(at(9, 13), 's');
    EXPECT_EQ(at(50, 26), gumps::interfaceColour(5));
}

} // namespace
