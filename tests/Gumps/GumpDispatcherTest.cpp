/*
 * Feeds window messages and posted events to a dispatcher and checks which gump receives what, and
 * in which order. Recording gumps write to one shared log, handledEvents, so a test that reads it
 * clears it first. The input tests replace the dispatcher's clock, which lets clicks, double
 * clicks and holds be timed without waiting. The others cover the life of gumps and queue: events
 * for gumps that have gone, a full queue, the limit on stacked roots and modal runs.
 */
#include <gtest/gtest.h>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "RecordingGump.h"
#include "core/Canvas.h"
#include "core/window/Framework.h"
#include "platform/win/MessageQueue.h"
#include "scene/WorldView.h"

namespace {

// One message or one dispatcher run at a given time; for a run the point is ignored.
struct Step {
    win::UINT message;   // 0: a dispatcher run
    int x, y;
    std::uint32_t time;
};

// Replays the steps on a new dispatcher and gives the types that reached its root, in order and
// without idle events.
std::vector<std::uint32_t> routedTypes(const std::vector<Step>& steps)
{
    handledEvents().clear();
    GumpDispatcher dispatcher;
    std::uint32_t now = 0;
    // The clock reads now by reference, so assigning to now is all it takes to move time on.
    dispatcher.clock = [&now] { return now; };
    // Every bit is set, so no type is lost to the mask; idle events arrive as well and are
    // filtered out below.
    dispatcher.pushGump(new RecordingGump("root", nullptr, Rect{0, 0, 640, 480}, 0xFFFFFFFFu));
    for (const Step& step : steps) {
        now = step.time;
        // The message time is kept equal to the clock, so a press is stamped with the time of its
        // step.
        lastMessageTime = static_cast<std::int32_t>(step.time);
        if (step.message == 0)
            dispatcher.run();
        else
            dispatcher.translateMessage(nullptr, step.message, 0, win::MAKELPARAM(step.x, step.y));
    }
    dispatcher.run();
    // The first run delivers what is queued. Ten seconds later any click or hold still waiting for
    // its time is due, so a case need not end with a wait of its own.
    now += 10000;
    dispatcher.run();
    std::vector<std::uint32_t> types;
    for (const HandledEvent& e : handledEvents()) {
        if (e.type != GumpEvent::Idle)
            types.push_back(e.type);
    }
    return types;
}

TEST(GumpDispatcher, InputSequencesBecomeRoutedEventsWithClicksDoubleClicksAndHolds)
{
    using E = GumpEvent;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::uint32_t> expected;
    };
    // In the double click the second press comes 200 ms after the first and 2 and 1 pixels away,
    // within both limits, and LeftDoubleClick follows its own LeftDown but precedes the LeftUp. In
    // the hold by movement the pointer goes 10 pixels, past the limit of 4.
    const std::vector<Case> cases = {
        {"a click once the double-click time has passed",
         {{win::WM_LBUTTONDOWN, 10, 10, 1000}, {win::WM_LBUTTONUP, 10, 10, 1100}, {0, 0, 0, 1100}, {0, 0, 0, 1700}},
         {E::LeftDown, E::LeftUp, E::LeftClick}},
        {"a second press within the time and 4 pixels is a double click, and no click follows",
         {{win::WM_LBUTTONDOWN, 10, 10, 1000}, {win::WM_LBUTTONUP, 10, 10, 1100}, {win::WM_LBUTTONDOWN, 12, 11, 1200},
          {win::WM_LBUTTONUP, 12, 11, 1300}},
         {E::LeftDown, E::LeftUp, E::LeftDown, E::LeftDoubleClick, E::LeftUp}},
        {"a move of more than 4 pixels after a press is followed by a hold",
         {{win::WM_LBUTTONDOWN, 10, 10, 1000}, {win::WM_MOUSEMOVE, 20, 10, 1100}},
         {E::LeftDown, E::Move, E::LeftHold}},
        {"a right press held past the time is a hold",
         {{win::WM_RBUTTONDOWN, 10, 10, 1000}, {0, 0, 0, 1100}, {0, 0, 0, 1600}},
         {E::RightDown, E::RightHold}},
        {"a double-click message is a plain press",
         {{win::WM_LBUTTONDBLCLK, 10, 10, 1000}, {win::WM_LBUTTONUP, 10, 10, 1100}},
         {E::LeftDown, E::LeftUp, E::LeftClick}},
        {"messages that are not input are not taken", {{win::WM_PAINT, 0, 0, 1000}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(routedTypes(c.steps), c.expected) << c.what;
}

TEST(GumpDispatcher, KeysCarryThePointerAndScaledPointsReachGumpSpace)
{
    handledEvents().clear();
    WorldView view;
    // Gump space stays 640 x 480 whatever the screen size: 799 * 640 / 800 is 639 and 599 * 480 /
    // 600 is 479, both rounded down.
    view.setScreenSize(800, 600, 16);
    GumpDispatcher dispatcher;
    dispatcher.setWorldView(&view);
    dispatcher.pushGump(new RecordingGump("root", nullptr, Rect{0, 0, 640, 480}, 0xFFFFFFFEu));
    EXPECT_EQ(dispatcher.translateMessage(nullptr, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(799, 599)), 1);
    // A key message has no point of its own, so the event takes that of the move before it. Bit 30
    // of the last argument says the key was already down, and bit 24 that it is an extended key.
    EXPECT_EQ(dispatcher.translateMessage(nullptr, win::WM_KEYDOWN, 'A', (1L << 30) | (1L << 24)), 1);
    ASSERT_EQ(dispatcher.pendingCount(), 2);
    EXPECT_EQ(dispatcher.pending(0).x, 639);
    EXPECT_EQ(dispatcher.pending(0).y, 479);
    const GumpEvent& key = dispatcher.pending(1);
    EXPECT_EQ(key.x, 639);
    EXPECT_EQ(key.key, 'A');
    EXPECT_EQ(key.modifiers & (GumpEvent::Press | GumpEvent::Repeat | GumpEvent::Extended),
              GumpEvent::Press | GumpEvent::Repeat | GumpEvent::Extended);
}

// A posted move carries the buttons its wParam names even when the live state shows none held.
TEST(GumpDispatcher, AMovesWParamButtonsAreHeldInItsModifiers)
{
    GumpDispatcher dispatcher;
    dispatcher.pushGump(new RecordingGump("root", nullptr, Rect{0, 0, 640, 480}, 0xFFFFFFFFu));
    dispatcher.translateMessage(nullptr, win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(10, 10));
    dispatcher.translateMessage(nullptr, win::WM_MOUSEMOVE, win::MK_RBUTTON, win::MAKELPARAM(11, 10));
    dispatcher.translateMessage(nullptr, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(12, 10));
    ASSERT_EQ(dispatcher.pendingCount(), 3);
    // Other modifiers are masked out, so the keyboard's real state cannot disturb the comparison.
    const std::uint32_t held = GumpEvent::LeftHeld | GumpEvent::RightHeld;
    EXPECT_EQ(dispatcher.pending(0).modifiers & held, GumpEvent::LeftHeld);
    EXPECT_EQ(dispatcher.pending(1).modifiers & held, GumpEvent::RightHeld);
    EXPECT_EQ(dispatcher.pending(2).modifiers & held, 0u);
}

TEST(GumpDispatcher, TheGrabTakesUntargetedInputButPointerMovesReachTheTopRoot)
{
    handledEvents().clear();
    GumpDispatcher dispatcher;
    auto* root = new RecordingGump("root", nullptr, Rect{0, 0, 640, 480});
    // The modal gump is never pushed as a root; it gets input through the grab alone. Its mask
    // leaves out Leave, so the log holds just the two events sent.
    RecordingGump modal("modal", nullptr, Rect{0, 0, 640, 480}, Gump::AllButIdle & ~GumpEvent::Leave);
    dispatcher.pushGump(root);
    modal.grabInput();
    // Neither event has a target. The press goes to the grab holder, while the move still reaches
    // the root.
    dispatcher.postNotify(GumpEvent(GumpEvent::LeftDown, 300, 300, 0, nullptr, nullptr, 0));
    dispatcher.postNotify(GumpEvent(GumpEvent::Move, 300, 300, 0, nullptr, nullptr, 0));
    dispatcher.run();
    ASSERT_EQ(handledEvents().size(), 2u);
    EXPECT_EQ(handledEvents()[0].gump, "modal") << "the grab holder gets input wherever the pointer is";
    EXPECT_EQ(handledEvents()[1].gump, "root");
}

// Closes itself inside its own handler. Deleting it right there would destroy the object whose
// method is still running, so the flag is checked after close.
class ClosingGump : public RecordingGump {
public:
    ClosingGump(Gump* parentGump, bool* deleted) : RecordingGump("closing", parentGump, Rect{0, 0, 10, 10}), deleted_(deleted) {}
    ~ClosingGump() override { *deleted_ = true; }
    int onActivate(GumpEvent* e) override
    {
        RecordingGump::onActivate(e);
        close();
        EXPECT_FALSE(*deleted_) << "deleted only after the event";
        return 1;
    }

private:
    bool* deleted_;
};

TEST(GumpDispatcher, AClosedGumpsPendingEventsTakeTheDefaultRouteAndItIsDeletedAfterTheEvent)
{
    handledEvents().clear();
    GumpDispatcher dispatcher;
    auto* root = new RecordingGump("root", nullptr, Rect{0, 0, 640, 480});
    bool deleted = false;
    auto* closing = new ClosingGump(root, &deleted);
    dispatcher.pushGump(root);
    // Both events are queued before either is delivered. Handling the first closes the gump that
    // the second is aimed at, so the second must lose its target and go to the root instead of a
    // deleted object.
    dispatcher.postNotify(GumpEvent(GumpEvent::Notify, 0, 0, 1, nullptr, closing, 0));
    dispatcher.postNotify(GumpEvent(GumpEvent::Notify, 0, 0, 2, nullptr, closing, 0));
    dispatcher.run();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(root->children.count(), 0);
    ASSERT_EQ(handledEvents().size(), 2u);
    EXPECT_EQ(handledEvents()[0].gump, "closing");
    EXPECT_EQ(handledEvents()[1].gump, "root");
    EXPECT_EQ(handledEvents()[1].key, 2);
}

TEST(GumpDispatcher, EventsAimedAtAPoppedRootsChildrenTakeTheDefaultRoute)
{
    handledEvents().clear();
    GumpDispatcher dispatcher;
    auto* bottom = new RecordingGump("bottom", nullptr, Rect{0, 0, 640, 480});
    auto* top = new RecordingGump("top", nullptr, Rect{0, 0, 640, 480});
    auto* child = new RecordingGump("child", top, Rect{0, 0, 10, 10});
    dispatcher.pushGump(bottom);
    dispatcher.pushGump(top);
    dispatcher.postNotify(GumpEvent(GumpEvent::Notify, 0, 0, 5, nullptr, child, 0));
    // The pop comes while the child's event is still waiting. The child goes with its root, and
    // the event ends up at bottom, now the top root.
    dispatcher.popGump();
    dispatcher.run();
    ASSERT_EQ(handledEvents().size(), 1u);
    EXPECT_EQ(handledEvents()[0].gump, "bottom");
}

TEST(GumpDispatcher, AFullRingDropsItsOldestEvents)
{
    GumpDispatcher dispatcher;
    // 40 events are more than the queue holds, which is one fewer than RingSize. With a size of
    // 32, for example, 31 would stay: keys 9 to 39.
    for (int i = 0; i < 40; ++i)
        dispatcher.postNotify(GumpEvent(GumpEvent::Notify, 0, 0, i, nullptr, nullptr, 0));
    ASSERT_EQ(dispatcher.pendingCount(), GumpDispatcher::RingSize - 1);
    EXPECT_EQ(dispatcher.pending(0).key, 40 - (GumpDispatcher::RingSize - 1));
    EXPECT_EQ(dispatcher.pending(GumpDispatcher::RingSize - 2).key, 39);
}

TEST(GumpDispatcher, RemovingPendingEventsDropsTheOldestUndeliveredUntilNoneIsLeft)
{
    handledEvents().clear();
    GumpDispatcher dispatcher;
    dispatcher.pushGump(new RecordingGump("root", nullptr, Rect{0, 0, 640, 480}, 0xFFFFFFFFu));
    for (int i = 0; i < 3; ++i)
        dispatcher.postNotify(GumpEvent(GumpEvent::Notify, 0, 0, i, nullptr, nullptr, 0));
    // Key 0 is the oldest and goes first, leaving 1 and 2.
    ASSERT_TRUE(dispatcher.removePending());
    ASSERT_EQ(dispatcher.pendingCount(), 2);
    EXPECT_EQ(dispatcher.pending(0).key, 1);
    // The answer is false once the queue is empty, which ends the loop.
    while (dispatcher.removePending()) {
    }
    EXPECT_EQ(dispatcher.pendingCount(), 0);
    // A run can hand out events of its own, such as idle, so only notifications are ruled out.
    dispatcher.run();
    for (const HandledEvent& e : handledEvents())
        EXPECT_NE(e.type, static_cast<std::uint32_t>(GumpEvent::Notify));
}

TEST(GumpDispatcher, RootStackHoldsFiveAndPathsFindNestedGumps)
{
    GumpDispatcher dispatcher;
    Gump* roots[6];
    for (int i = 0; i < 6; ++i) {
        roots[i] = new Gump(GumpId(static_cast<std::uint32_t>(100 + i)), nullptr, 0);
        dispatcher.pushGump(roots[i]);
    }
    // The sixth push is refused, so roots[5] never joined the stack and is still the test's to
    // delete.
    EXPECT_EQ(dispatcher.rootCount(), 5);
    EXPECT_EQ(dispatcher.getTopGump(), roots[4]);
    delete roots[5];
    Gump* list = new Gump(GumpId(GumpId::make(5, 3)), roots[1], 0);
    Gump* field = new Gump(GumpId(GumpId::make(6, 1)), list, 0);
    const GumpId path[] = {GumpId(101), GumpId(GumpId::make(5, 3)), GumpId(GumpId::make(6, 1))};
    // The number is the index of the last step, not a count: 2 for this path of three. The path
    // starts at a root by its id, and that root need not be the top one.
    EXPECT_EQ(dispatcher.findGumpByPath(path, 2), field);
    // The root is found but has no child with serial 4, so the search gives null.
    const GumpId missing[] = {GumpId(101), GumpId(GumpId::make(5, 4))};
    EXPECT_EQ(dispatcher.findGumpByPath(missing, 1), nullptr);
    dispatcher.popGump();
    EXPECT_EQ(dispatcher.getTopGump(), roots[3]);
}

// Closes itself on its third idle event, first telling its parent the code when it has one.
class SelfClosingGump : public Gump {
public:
    // Idle has to be added by name, as AllButIdle leaves it out and onIdle would never be called.
    explicit SelfClosingGump(int code) : Gump(GumpId(0x20001), nullptr, Gump::AllButIdle | GumpEvent::Idle), code_(code) {}
    int onIdle(GumpEvent*) override
    {
        // Waiting for the third idle event makes the modal run go round a few times before it
        // ends.
        if (++idles_ == 3) {
            // The parent is told before the close, while the gump is still attached to it.
            if (code_)
                notifyParent(code_, 0);
            close();
        }
        return 1;
    }

private:
    int code_;
    int idles_ = 0;
};

// Never closes.
class StubbornGump : public Gump {
public:
    StubbornGump() : Gump(GumpId(0x20002), nullptr, Gump::AllButIdle) {}
};

TEST(GumpDispatcher, ModalRunsAnswerTheNotifiedKeyOrTheGumpAndEndOnQuit)
{
    Canvas screen;
    screen.create(64, 48, 8, nullptr, 0);
    gumps::CanvasScope scope(&screen);
    GumpDispatcher dispatcher;
    dispatcher.pushGump(new Gump);
    EXPECT_EQ(dispatcher.runModal(nullptr), 0);

    // The answer is the key the gump sent to its parent.
    EXPECT_EQ(dispatcher.runModal(new SelfClosingGump(7)), 7);
    // Back to one root: the run has removed what it stacked for itself.
    EXPECT_EQ(dispatcher.rootCount(), 1);

    auto* silent = new SelfClosingGump(0);
    // Without a notification the answer is the gump's address. It is only compared as a number,
    // since the gump has closed itself by now.
    EXPECT_EQ(dispatcher.runModal(silent), reinterpret_cast<std::intptr_t>(silent));
    EXPECT_EQ(dispatcher.rootCount(), 1);

    // A quit message ends the run, and the main loop still gets it.
    win::postQuitMessage(3);
    auto* stubborn = new StubbornGump;
    EXPECT_EQ(dispatcher.runModal(stubborn), reinterpret_cast<std::intptr_t>(stubborn));
    EXPECT_EQ(dispatcher.rootCount(), 1);
    win::MSG message;
    // Taking the message out of the queue also keeps it from ending a later test's run; its wParam
    // is the exit code 3.
    ASSERT_TRUE(win::peekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
    EXPECT_EQ(message.message, win::WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);

    // With five roots stacked no blocker can be pushed: nothing runs.
    for (int i = 0; i < 4; ++i)
        dispatcher.pushGump(new Gump);
    auto* refused = new StubbornGump;
    // A refused run leaves the gump with the caller, which has to delete it.
    EXPECT_EQ(dispatcher.runModal(refused), 0);
    delete refused;
}

} // namespace
