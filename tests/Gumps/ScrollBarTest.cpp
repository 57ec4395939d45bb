/*
 * Checks scroll position arithmetic, dragging, held arrows and arrow drawing. The track tests call
 * ScrollTrackGump directly, while the held arrow test posts to a dispatcher, since the repeated
 * steps come from its runs. Positions count from 0 to range - 1, and the thumb's pixel offset is
 * derived from the position through a fixed-point step.
 */
#include <gtest/gtest.h>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/ScrollBarGump.h"
#include "core/Canvas.h"

namespace {

TEST(ScrollTrack, StepsPlaceTheThumbAlongItsTravel)
{
    Gump root;
    // Vertical, thumb side 8, length 108: travel 100.
    ScrollTrackGump* track = new ScrollTrackGump(&root, 0, 0, 9, 108, true, 7);
    EXPECT_EQ(track->travel(), 100);
    // The step has 16 fraction bits: 6553600 / 6 gives 1092266. Six steps make 6553596, just short
    // of 100 pixels, so plain truncation would put the thumb at 99 and not at the expected 100.
    EXPECT_EQ(track->step, 100 * 65536 / 6);
    track->setPosition(6);
    EXPECT_EQ(track->thumbOffset(), 100);
    track->setPosition(3);
    EXPECT_EQ(track->thumbOffset(), 50);
    track->setPosition(99);
    EXPECT_EQ(track->getPosition(), 6);
    track->setRange(3);
    EXPECT_EQ(track->getPosition(), 2) << "a shrunk range keeps the position in it";
    // One position leaves no intervals to divide the travel by, so the step is 0.
    track->setRange(1);
    EXPECT_EQ(track->step, 0);
    EXPECT_EQ(track->getPosition(), 0);
    track->setPosition(2);
    EXPECT_EQ(track->getPosition(), 0) << "nothing to scroll";
}

TEST(ScrollTrack, DraggingTheThumbSetsThePositionAndReportsTheEnd)
{
    GumpDispatcher dispatcher;
    Gump root;
    ScrollTrackGump* track = new ScrollTrackGump(&root, 0, 10, 9, 118, true, 7);
    GumpEvent down(GumpEvent::LeftDown, 4, 0, 0, nullptr, nullptr, 0);
    track->onMouse(&down);
    EXPECT_EQ(track->getPosition(), 0) << "above the track start";
    // Less the track start of 10 and half the thumb, 4, the pointer is 50 pixels along a travel of
    // 100: position 3 of 6.
    GumpEvent drag(GumpEvent::Move, 4, 10 + 4 + 50, 0, nullptr, nullptr, 0);
    track->onMouse(&drag);
    EXPECT_EQ(track->getPosition(), 3);
    GumpEvent past(GumpEvent::Move, 4, 400, 0, nullptr, nullptr, 0);
    track->onMouse(&past);
    EXPECT_EQ(track->getPosition(), 6) << "below the end clamps to the maximum";
    // Nothing is sent during the drag; the parent hears once, on release.
    EXPECT_EQ(dispatcher.pendingCount(), 0);
    GumpEvent up(GumpEvent::LeftUp, 4, 400, 0, nullptr, nullptr, 0);
    track->onMouse(&up);
    ASSERT_EQ(dispatcher.pendingCount(), 1);
    EXPECT_EQ(dispatcher.pending(0).key, 1);
    // After the release the track no longer asks for moves, so a passing pointer does not drag the
    // thumb.
    EXPECT_EQ(track->eventMask & GumpEvent::Move, 0u);
}

TEST(ScrollBar, AHeldArrowStepsOncePerRunUntilTheMaximum)
{
    GumpDispatcher dispatcher;
    Gump* root = new Gump(GumpId(1), nullptr, Gump::AllButIdle);
    root->rect = Rect{0, 0, 640, 480};
    dispatcher.pushGump(root);
    // The bar is 60 long with a range of 4, so positions run from 0 to 3.
    ScrollBarGump* bar = new ScrollBarGump(0, root, 60, 4, 100, 50, true, 11);
    EXPECT_EQ(bar->width(), 10);
    EXPECT_EQ(bar->forward->rect.top, 60 - 9);
    EXPECT_EQ(bar->track->thumbSide(), 8);
    // Press the down arrow and hold it.
    dispatcher.postNotify(GumpEvent(GumpEvent::LeftDown, 104, 50 + 55, 0, nullptr, nullptr, 0));
    dispatcher.run();
    EXPECT_EQ(bar->getPosition(), 1) << "the press steps once";
    dispatcher.run();
    EXPECT_EQ(bar->getPosition(), 2) << "and each run while held once more";
    for (int run = 0; run < 6; ++run)
        dispatcher.run();
    EXPECT_EQ(bar->getPosition(), 3) << "up to the maximum, and no further";
    dispatcher.postNotify(GumpEvent(GumpEvent::LeftUp, 104, 50 + 55, 0, nullptr, nullptr, 0));
    dispatcher.run();
    EXPECT_EQ(root->focus, Gump::FocusByPosition);
    EXPECT_EQ(HoldButtonGump::holdState(), 0);
    const int before = bar->getPosition();
    dispatcher.run();
    EXPECT_EQ(bar->getPosition(), before) << "released: no more steps";

    // The position is already at its maximum, yet the press still starts a hold, which is what
    // closing has to undo.
    dispatcher.postNotify(GumpEvent(GumpEvent::LeftDown, 104, 50 + 55, 0, nullptr, nullptr, 0));
    dispatcher.run();
    EXPECT_NE(HoldButtonGump::holdState(), 0);
    // From here on the test reads just the root and the static hold state, not the bar.
    bar->close();
    dispatcher.run();
    EXPECT_EQ(HoldButtonGump::holdState(), 0) << "a bar closed while its arrow is held leaves no hold behind";
    EXPECT_EQ(root->focus, Gump::FocusByPosition);
}

TEST(ScrollBar, ArrowsDrawRaisedAndSunkenWithTheirArrow)
{
    Gump root;
    ScrollBarGump* bar = new ScrollBarGump(0, &root, 60, 4, 0, 0, true, 11);
    Canvas canvas;
    canvas.create(9, 9, 8, nullptr, 0);
    const int c = gumps::interfaceColour(5);
    for (int pressed : {0, 1}) {
        // A fill of 254 differs from the expected colours 0, so the border pixel proves that
        // drawing took place.
        canvas.clear(254);
        bar->back->pressed = pressed;
        {
            gumps::CanvasScope scope(&canvas);
            bar->back->draw(nullptr, 0, 0);
        }
        auto at = [&canvas](int x, int y) { return canvas.getPixel(x, y) & 0xFF; };
        EXPECT_EQ(at(0, 0), 0);
        // The corner is two palette entries below the face colour when raised and two above it
        // when sunken.
        EXPECT_EQ(at(1, 1), pressed ? c + 2 : c - 2);
        // Inner rect (2..6) moved by one while pressed: the up arrow's tip at the top middle.
        EXPECT_EQ(at(4 + pressed, 2 + pressed), gumps::interfaceColour(0));
        EXPECT_EQ(at(4 + pressed, 6 + pressed), gumps::interfaceColour(0)) << "the shaft";
        EXPECT_EQ(at(2 + pressed, 4 + pressed), gumps::interfaceColour(0)) << "the left end of the head";
    }
}

} // namespace
