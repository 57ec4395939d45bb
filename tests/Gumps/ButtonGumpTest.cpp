/*
 * Checks push, picture and text buttons by sending them mouse events and by drawing them onto a
 * small canvas. The fixture swaps in its own bitmaps and fonts, then puts a screen-sized root on a
 * dispatcher for the buttons to hang from. Clicks are observed as notifications, either in a
 * parent's handler or in a dispatcher's queue, and pressed states as fields and pixels. The art
 * has to be in place before a button is built, since buttons take their size from it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/TextButtonGump.h"
#include "TestFonts.h"
#include "core/Canvas.h"
#include "tests/support/SpriteFixtures.h"

namespace {

// Bitmap 546: frame 0 a 40 x 16 released button of colour 50, frame 1 the pressed one of 60.
struct ButtonArt {
    ButtonArt()
    {
        // Only 546 is made here; every other number goes to the test fonts, so labels can still
        // find their glyphs.
        gumps::setBitmapSource([](int bitmap) {
            if (bitmap != 546)
                return testfonts::shape(bitmap);
            auto solid = [](int value) {
                return testsupport::Picture(16, std::vector<int>(40, value));
            };
            return testsupport::makeBitmap({testsupport::makeRawFrame(solid(50)), testsupport::makeRawFrame(solid(60))});
        });
        // The fonts are rebuilt only after the source is set, because create is given the reader
        // of those bitmaps.
        FontTable::destroy();
        FontTable::create(gumps::readBitmap);
    }
    ~ButtonArt()
    {
        gumps::setBitmapSource(nullptr);
        FontTable::destroy();
    }
};

struct ButtonFixture : ::testing::Test {
    ButtonFixture()
    {
        root = new Gump(GumpId(1), nullptr, Gump::AllButIdle);
        root->rect = Rect{0, 0, 640, 480};
        dispatcher.pushGump(root);
    }
    // The event names no target, so it is routed from the root, and it is handled before this
    // returns.
    void send(std::uint32_t type, int x, int y)
    {
        dispatcher.postNotify(GumpEvent(type, x, y, 0, nullptr, nullptr, 0));
        dispatcher.run();
    }
    int notificationsFor(int code)
    {
        int n = 0;
        for (int i = 0; i < dispatcher.pendingCount(); ++i)
            n += dispatcher.pending(i).type == GumpEvent::Notify && dispatcher.pending(i).key == code;
        return n;
    }
    // Declared ahead of the dispatcher, so the art is set up first and torn down last.
    ButtonArt art;
    GumpDispatcher dispatcher;
    Gump* root;
};

TEST_F(ButtonFixture, APushButtonReportsAReleaseOverItOnly)
{
    int clicks = 0;
    // Stands as the button's parent and counts notifications whose key is 7, the button's id.
    struct Counter : Gump {
        int* clicks;
        Counter(Gump* p, int* c) : Gump(GumpId(9), p, AllButIdle), clicks(c) { rect = Rect{0, 0, 640, 480}; }
        int onActivate(GumpEvent* e) override
        {
            *clicks += e->key == 7;
            return 1;
        }
    };
    auto* window = new Counter(root, &clicks);
    auto* button = new PushButtonGump(GumpId(7), window, 100, 100, 0, 0);
    // The constructor is given no 40; the width comes from the frame.
    EXPECT_EQ(button->width(), 40);
    send(GumpEvent::LeftDown, 110, 105);
    EXPECT_EQ(button->pressed, 1);
    // This point is far outside the button, which spans x from 100 to 140. The button still has to
    // hear of the release, or it would stay pressed and keep the window's focus.
    send(GumpEvent::LeftUp, 300, 300);
    EXPECT_EQ(button->pressed, 0);
    EXPECT_EQ(clicks, 0) << "released outside: nothing sent";
    EXPECT_EQ(window->focus, Gump::FocusByPosition);
    send(GumpEvent::LeftDown, 110, 105);
    send(GumpEvent::LeftUp, 112, 106);
    // One more run, so that a notification queued by the release is delivered before the count is
    // read.
    dispatcher.run();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, APictureButtonReportsClicksAndDoubleClicks)
{
    auto* button = new PictureButtonGump(GumpId(12), root, 200, 200, 0, 1, 0, 0);
    EXPECT_EQ(button->frame, 1);
    EXPECT_EQ(button->width(), 40);
    struct Case {
        std::uint32_t type;
        int x;
        int taken;
        std::vector<int> values;
    };
    // A click reports 0 and a double click 1. A hold is taken but reports nothing, and x = 260
    // misses the button, which ends at 240.
    for (const Case& c : {Case{GumpEvent::LeftClick, 210, 1, {0}}, Case{GumpEvent::LeftDoubleClick, 210, 1, {1}},
                          Case{GumpEvent::LeftHold, 210, 1, {}}, Case{GumpEvent::LeftClick, 260, 0, {}}}) {
        // The button is never handed this dispatcher, yet its notifications are expected here:
        // they go to the one created last. A new one for each case also starts with an empty
        // queue.
        GumpDispatcher local;
        GumpEvent e(c.type, c.x, 205, 0, nullptr, nullptr, 0);
        EXPECT_EQ(button->onMouse(&e), c.taken);
        std::vector<int> values;
        for (int i = 0; i < local.pendingCount(); ++i) {
            EXPECT_EQ(local.pending(i).key, 12);
            values.push_back(local.pending(i).x);
        }
        EXPECT_EQ(values, c.values) << c.type;
    }
    // Without a picture the last two numbers are the right and bottom edges, not a size: from x =
    // 5 to 30 the button is 25 wide.
    auto* none = new PictureButtonGump(GumpId(13), root, 5, 6, PictureButtonGump::NoPicture, 0, 30, 40);
    EXPECT_EQ(none->rect.right, 30);
    EXPECT_TRUE(none->framePicture.empty());
}

TEST_F(ButtonFixture, ATextButtonCentresItsCutLabelAndShiftsItWhilePressed)
{
    auto* button = new TextButtonGump(GumpId(2), root, 0, 0, 0, 0, "OK", 0);
    // "OK" is 12 pixels wide and 12 high on a 40 x 16 button.
    EXPECT_EQ(button->labelX, (40 - 12) / 2);
    EXPECT_EQ(button->labelY, (16 - 12) / 2);
    auto* longer = new TextButtonGump(GumpId(3), root, 0, 0, 0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0);
    // 26 letters are cut to 19 characters, and the label stays null-terminated.
    EXPECT_EQ(std::strlen(longer->label), 19u);

    Canvas canvas;
    canvas.create(40, 16, 8, nullptr, 0);
    for (int pressed : {0, 1}) {
        canvas.clear(0);
        button->pressed = pressed;
        {
            // The canvas is current only inside this block; the pixels are read after the scope
            // has ended.
            gumps::CanvasScope scope(&canvas);
            button->draw(nullptr, 0, 0);
        }
        auto at = [&canvas](int x, int y) { return canvas.getPixel(x, y) & 0xFF; };
        EXPECT_EQ(at(39, 15), pressed ? 60 : 50) << "the frame of the state";
        // Baseline at labelY + pressed - 3 + the record's baseline 12: glyph top at labelY + pressed - 3.
        const int left = 14 + pressed, top = 2 + pressed - 3 + 1;
        // The labels start at 14 and 2, so the glyph's corner is at (14, 0) when released and (15,
        // 1) when pressed. The test glyphs are drawn in their own character code.
        EXPECT_EQ(at(left, top), 'O');
        // The pixel just left of the glyph still shows the frame, which pins the one-pixel shift
        // exactly.
        EXPECT_EQ(at(left - 1, top), pressed ? 60 : 50);
    }
}

} // namespace
