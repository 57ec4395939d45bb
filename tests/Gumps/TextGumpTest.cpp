/*
 * Drives TextGump by handing key and mouse events straight to its handlers, then checks the
 * caller's buffer, the cursor, the selection and the notifications queued for the parent. The
 * field edits the buffer in place, so the tests read the result from there. Notification code 1
 * follows Enter, 2 a typed character that was accepted, and 3 other keys, including deletions and
 * characters refused by a full field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/TextGump.h"
#include "TestFonts.h"
#include "core/Canvas.h"

namespace {

// Key codes as the events carry them; letters are passed as their character codes.
constexpr int Enter = 13, Tab = 9, Back = 8, Del = 46, Home = 36, End = 35, Left = 37, Right = 39;


// The fonts come first so that they are installed before the tests build fields. The buffer holds
// 7 characters and the terminator, matching the longest maxLength used.
struct FieldFixture : ::testing::Test {
    FieldFixture() { root.rect = Rect{0, 0, 640, 480}; }

    testfonts::Installed fonts;
    GumpDispatcher dispatcher;
    Gump root;
    char buffer[8] = {};
};

TEST_F(FieldFixture, KeysEditTheTextAndNotifyTheParent)
{
    struct Case {
        const char* what;
        const char* initial;
        int maxLength;
        bool capitalize;
        std::vector<int> keys;
        std::string text;
        int cursor;
        std::vector<int> notes;
    };
    // The editing case runs: Home and Right put the cursor at 1, Del leaves "ACD", End and Back
    // leave "AC", Left returns to 1 and X gives "AXC" with the cursor at 2. In the full field case
    // End first drops the initial selection, so that D is appended and does not replace "ABC".
    const std::vector<Case> cases = {
        {"typing replaces the selected initial text", "OLD", 7, false, {'N', 'E', 'W'}, "NEW", 3, {2, 2, 2}},
        {"a full field changes nothing and still notifies", "ABC", 4, false, {End, 'D', 'E'}, "ABCD", 4, {3, 2, 3}},
        {"editing keys", "ABCD", 7, false, {Home, Right, Del, End, Back, Left, 'X'}, "AXC", 2, {3, 3, 3, 3, 3, 3, 2}},
        {"capitalised words", "", 7, true, {'a', 'b', ' ', 'c'}, "Ab C", 4, {2, 2, 2, 2}},
        {"without capitalising", "", 7, false, {'a', ' ', 'c'}, "a c", 3, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        Gump parent;
        parent.rect = Rect{0, 0, 640, 480};
        // The notifications are found in this newer dispatcher although the fixture's also exists.
        // A new one per case starts with an empty queue.
        GumpDispatcher local;
        // The cases share one buffer, so text from the previous case is wiped.
        std::memset(buffer, 0, sizeof buffer);
        auto* field = new TextGump(1, &parent, buffer, c.maxLength, 100, c.initial, false, c.capitalize, 0);
        std::vector<int> notes;
        for (int key : c.keys) {
            GumpEvent e(GumpEvent::Key, 0, 0, key, nullptr, nullptr, 0);
            e.modifiers = GumpEvent::Press;
            EXPECT_EQ(field->onKey(&e), 1) << c.what;
        }
        for (int i = 0; i < local.pendingCount(); ++i) {
            EXPECT_EQ(local.pending(i).target, &parent);
            EXPECT_EQ(local.pending(i).source, field);
            notes.push_back(local.pending(i).key);
        }
        EXPECT_EQ(std::string(buffer), c.text) << c.what;
        EXPECT_EQ(field->cursor, c.cursor) << c.what;
        EXPECT_EQ(notes, c.notes) << c.what;
    }
}

TEST_F(FieldFixture, RepeatsAndReleasesTypeNothing)
{
    auto* field = new TextGump(1, &root, buffer, 7, 100, "", false, false, 0);
    GumpEvent repeat(GumpEvent::Key, 0, 0, 'A', nullptr, nullptr, 0);
    // Press is set as well, so it is the Repeat bit that makes the field refuse the key.
    repeat.modifiers = GumpEvent::Press | GumpEvent::Repeat;
    EXPECT_EQ(field->onKey(&repeat), 0);
    // Without the Press bit the event counts as a release. Both return 0, where a handled key
    // returns 1.
    GumpEvent release(GumpEvent::Key, 0, 0, 'A', nullptr, nullptr, 0);
    EXPECT_EQ(field->onKey(&release), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(dispatcher.pendingCount(), 0);
}

TEST_F(FieldFixture, EnterLeavesTheFieldAndTabMovesToTheNextField)
{
    char second[8] = {};
    auto* first = new TextGump(1, &root, buffer, 7, 100, "ONE", true, false, 0);
    auto* next = new TextGump(2, &root, second, 7, 100, "TWO", true, false, 0);
    first->focus();
    GumpEvent tab(GumpEvent::Key, 0, 0, Tab, nullptr, nullptr, 0);
    tab.modifiers = GumpEvent::Press;
    // The focus moves within the call; no dispatcher run is needed.
    first->onKey(&tab);
    EXPECT_EQ(TextGump::focused(), next);
    EXPECT_EQ(next->selEnd, 3) << "the new field's text is selected";
    next->onKey(&tab);
    EXPECT_EQ(TextGump::focused(), first) << "wrapping around";

    char lone[8] = {};
    auto* single = new TextGump(3, &root, lone, 7, 100, "X", false, false, 0);
    GumpEvent enter(GumpEvent::Key, 0, 0, Enter, nullptr, nullptr, 0);
    enter.modifiers = GumpEvent::Press;
    single->onKey(&enter);
    EXPECT_EQ(TextGump::focused(), nullptr);
    EXPECT_EQ(single->eventMask & TextGump::FocusedBits, 0u);
    // The earlier keys may have queued notifications too, so just the newest is checked.
    EXPECT_EQ(dispatcher.pending(dispatcher.pendingCount() - 1).key, 1);
}

TEST_F(FieldFixture, TheLongInitialTextIsCutToTheBuffer)
{
    auto* field = new TextGump(1, &root, buffer, 7, 100, "MUCH TOO LONG", false, false, 0);
    // Seven characters are kept, which leaves the eighth byte of the buffer for the terminator.
    EXPECT_STREQ(buffer, "MUCH TO");
    EXPECT_EQ(field->length, 7);
}

TEST_F(FieldFixture, ClicksPlaceTheCursorAndShiftExtendsTheSelection)
{
    // Font 0: 6 pixels a letter; text starts 2 pixels in.
    auto* field = new TextGump(1, &root, buffer, 7, 100, "ABCDEF", false, false, 0);
    field->moveTo(10, 20);
    // Less the field's x of 10 and the 2 pixel inset, the click is 14 pixels into the text: past
    // two letters (12) and short of the middle of the third.
    GumpEvent down(GumpEvent::LeftDown, 10 + 2 + 6 * 2 + 2, 25, 0, nullptr, nullptr, 0);
    field->onMouse(&down);
    EXPECT_EQ(field->cursor, 2);
    // 29 pixels into the text is nearest to the boundary at 30, so the cursor goes to 5; rounding
    // down would give 4. With Shift held the selection keeps its start at 2.
    GumpEvent shifted(GumpEvent::Move, 10 + 2 + 6 * 5 - 1, 25, 0, nullptr, nullptr, 0);
    shifted.modifiers = GumpEvent::ShiftHeld;
    field->onMouse(&shifted);
    EXPECT_EQ(field->selStart, 2);
    EXPECT_EQ(field->selEnd, 5);
    // x 200 is beyond the field's right edge at 110, so the cursor advances from 5 to 6 and does
    // not jump by distance.
    GumpEvent right(GumpEvent::Move, 200, 25, 0, nullptr, nullptr, 0);
    field->onMouse(&right);
    EXPECT_EQ(field->cursor, 6) << "right of the field moves one character";
    GumpEvent above(GumpEvent::Move, 30, 0, 0, nullptr, nullptr, 0);
    field->onMouse(&above);
    EXPECT_EQ(field->cursor, 6) << "above the field nothing changes";
}

TEST_F(FieldFixture, DrawsFrameSelectionTextAndCursor)
{
    auto* field = new TextGump(1, &root, buffer, 7, 60, "AB", false, false, 0);
    // Set directly, so that drawing is tested apart from the input handling.
    field->selStart = 1;
    field->selEnd = 2;
    field->cursor = 2;
    Canvas canvas;
    canvas.create(60, field->height(), 8, nullptr, 0);
    canvas.clear(0);
    {
        gumps::CanvasScope scope(&canvas);
        field->draw(nullptr, 0, 0);
    }
    const int h = field->height();   // line height 12 + 2
    auto at = [&canvas](int x, int y) { return canvas.getPixel(x, y) & 0xFF; };
    EXPECT_EQ(at(0, 0), gumps::interfaceColour(0));
    EXPECT_EQ(at(59, h - 1), gumps::interfaceColour(0));
    EXPECT_EQ(at(40, 5), gumps::interfaceColour(5));
    // 'A' from x 3 to 7, its cell's top at baseline (h - 1) - ascent 12.
    EXPECT_EQ(at(3, h - 1 - 12), 'A');
    // The height is 14 and the baseline 13, so the glyph starts at row 1. It is 5 pixels wide,
    // which makes x 7 its last column.
    EXPECT_EQ(at(7, h - 2), 'A');
    // The selection from textWidth(1) + 1 = 9 to textWidth(2) = 14 lies under 'B' (9..13).
    EXPECT_EQ(at(14, 1), gumps::interfaceColour(8));
    // Column 8 is the gap between the two glyphs, just left of the selection.
    EXPECT_EQ(at(8, 1), gumps::interfaceColour(5));
    // The cursor at textWidth(2) = 14, from y 2 to h - 2.
    EXPECT_EQ(at(14, 2), gumps::interfaceColour(0));
    EXPECT_EQ(at(14, h - 2), gumps::interfaceColour(0));
}

} // namespace
