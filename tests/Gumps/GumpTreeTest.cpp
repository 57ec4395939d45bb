/*
 * Sends events straight into a small tree of gumps and checks who receives them, in what
 * coordinates, and how focus, visibility, key lists and stacking order change the route. Most of
 * this uses Tree, whose gumps log to the shared handledEvents; building one clears that log. The
 * drawing tests check that a surface is rendered when something is dirty, and that its canvas has
 * an entry in the PolyListManager that follows the gump. The rest look up children by kind and
 * serial.
 */
#include <gtest/gtest.h>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "RecordingGump.h"
#include "core/Canvas.h"
#include "core/Palette.h"
#include "core/window/Framework.h"
#include "scene/PolyListManager.h"

namespace {

// root (screen) > a (10,10)-(110,110) > a1 (5,5)-(25,25); root > b (100,100)-(200,200), drawn above a.
struct Tree {
    Tree()
    {
        handledEvents().clear();
        // The last argument is what the gump answers to an event. The root and b answer 0 and
        // refuse, while a and a1 keep the default and take it.
        root = new RecordingGump("root", nullptr, Rect{0, 0, 640, 480}, Gump::AllButIdle, 0);
        a = new RecordingGump("a", root, Rect{10, 10, 110, 110});
        a1 = new RecordingGump("a1", a, Rect{5, 5, 25, 25});
        b = new RecordingGump("b", root, Rect{100, 100, 200, 200}, Gump::AllButIdle, 0);
        dispatcher.pushGump(root);
    }
    GumpDispatcher dispatcher;
    RecordingGump* root;
    RecordingGump* a;
    RecordingGump* a1;
    RecordingGump* b;
};

// Hands the event directly to the root without a queue, so the answer tells whether anyone took
// it.
int route(Gump* root, std::uint32_t type, int x, int y, int key = 0)
{
    GumpEvent e(type, x, y, key, nullptr, nullptr, 0);
    return root->handleEvent(&e, 1);
}

TEST(GumpTree, EventsTravelToChildrenByPositionFocusAndOwnHandlers)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        int x, y;
        bool keyed;           // a gets a key list
        bool focusOnB;
        std::vector<HandledEvent> expected;
        int taken;
    };
    // a1 covers 15 to 35 on the screen, and the point (20, 20) reaches it as (10, 10), measured
    // from a's corner. a and b overlap between 100 and 110. In the focus case the point is outside
    // b and b refuses the event, yet the answer is 1.
    const std::vector<Case> cases = {
        {"point in a1 reaches a1 in its parent's coordinates", GumpEvent::LeftDown, 20, 20, false, false,
         {{"a1", GumpEvent::LeftDown, 10, 10, 0}}, 1},
        {"point in a outside a1 reaches a", GumpEvent::LeftDown, 50, 50, false, false, {{"a", GumpEvent::LeftDown, 50, 50, 0}}, 1},
        {"overlap goes to b drawn last; b refuses, a takes", GumpEvent::LeftDown, 105, 105, false, false,
         {{"b", GumpEvent::LeftDown, 105, 105, 0}, {"a", GumpEvent::LeftDown, 105, 105, 0}}, 1},
        {"outside every child reaches the root", GumpEvent::LeftDown, 300, 300, false, false, {{"root", GumpEvent::LeftDown, 300, 300, 0}}, 0},
        {"a character event follows the pointer", GumpEvent::Char, 300, 300, false, false, {{"root", GumpEvent::Char, 300, 300, 65}}, 0},
        {"a key event is offered regardless of the point", GumpEvent::Key, 300, 300, true, false,
         {{"a", GumpEvent::Key, 300, 300, 65}}, 1},
        {"a key outside a key list is refused", GumpEvent::Key, 300, 300, false, false, {}, 0},
        {"a focused child gets every event and the parent takes it", GumpEvent::LeftDown, 20, 20, false, true,
         {{"b", GumpEvent::LeftDown, 20, 20, 0}}, 1},
    };
    for (const Case& c : cases) {
        // Each case needs a new tree, because an event that is taken changes the order of the
        // children.
        Tree t;
        if (c.keyed)
            t.a->setKeys({65, 0});
        if (c.focusOnB)
            t.root->setFocus(t.b);
        // Presses carry key 0 and the rest 65, the key in a's list.
        EXPECT_EQ(route(t.root, c.type, c.x, c.y, c.type == GumpEvent::LeftDown ? 0 : 65), c.taken) << c.what;
        EXPECT_EQ(handledEvents(), c.expected) << c.what;
    }
}

TEST(GumpTree, TakingAnEventRaisesTheChildAndHitTestsFollowDrawingOrder)
{
    Tree t;
    EXPECT_EQ(t.root->hitTest(105, 105), t.b);
    route(t.root, GumpEvent::LeftDown, 105, 105);   // b refuses, a takes
    // The last child is drawn on top, so by taking the press a has moved above b.
    EXPECT_EQ(t.root->children.last(), t.a);
    EXPECT_EQ(t.root->hitTest(105, 105), t.a);
    EXPECT_EQ(t.root->hitTest(20, 20), t.a1);
    // With a1 left out, the hit falls to the gump behind it, its parent.
    EXPECT_EQ(t.root->hitTestExcluding(20, 20, t.a1, -1), t.a);
    // Hiding a also hides a1 inside it, so only the root is left at this point.
    t.a->hide();
    EXPECT_EQ(t.root->hitTest(20, 20), t.root);
}

TEST(GumpTree, FocusChainLeadsToTheFocusedGumpAndIsRestored)
{
    Tree t;
    // The old focus is returned so that it can be put back later. FocusByPosition is a marker of
    // its own, different from null.
    Gump* previous = t.a->setFocus(t.a1);
    EXPECT_EQ(previous, Gump::FocusByPosition);
    // Setting the focus inside a also points the root at a; without that second link the press at
    // (400, 400) would never reach a1.
    EXPECT_EQ(t.root->focus, t.a);
    route(t.root, GumpEvent::LeftDown, 400, 400);
    ASSERT_EQ(handledEvents().size(), 1u);
    EXPECT_EQ(handledEvents()[0].gump, "a1");
    t.a->setFocus(previous);
    // Giving back the old value releases the root's focus as well.
    EXPECT_EQ(t.root->focus, Gump::FocusByPosition);
    t.a->setFocus(nullptr);
    handledEvents().clear();
    route(t.root, GumpEvent::LeftDown, 20, 20);
    ASSERT_FALSE(handledEvents().empty());
    EXPECT_EQ(handledEvents().back().gump, "root") << "a null focus routes to no child";
    // The only other entries allowed are leave notices, as the pointer may have been over a child
    // before.
    for (const HandledEvent& e : handledEvents())
        EXPECT_TRUE(e.gump == "root" || e.gump.ends_with(":leave")) << e.gump;
}

TEST(GumpTree, HideAndShowStackStates)
{
    Tree t;
    t.a->pushState(3);
    const std::uint32_t before = t.a->state;
    t.a->hide();
    // A second hide on a hidden gump must not stack another state, or the single show below would
    // not be enough.
    t.a->hide();
    EXPECT_EQ(t.a->visibility(), 0u);
    t.a->show();
    EXPECT_EQ(t.a->state, before) << "one show undoes any number of hides";
    t.a->popState();
    EXPECT_EQ(t.a->state, 3u);
}

TEST(GumpTree, KeyListsSetAndClearTheKeyAndCharacterBits)
{
    Tree t;
    // With the mask emptied, the bits checked below can only come from setKeys.
    t.b->eventMask = 0;
    // A list ends with 0, and -1 accepts any key, even 123.
    t.b->setKeys({-1, 0});
    EXPECT_EQ(t.b->eventMask, GumpEvent::Key | GumpEvent::Char);
    GumpEvent anyKey(GumpEvent::Key, 0, 0, 123, nullptr, nullptr, 0);
    EXPECT_TRUE(t.b->acceptsKey(&anyKey));
    // A list holding just the end mark clears the keys and both bits.
    t.b->setKeys({0});
    EXPECT_EQ(t.b->eventMask, 0u);
    EXPECT_FALSE(t.b->acceptsKey(&anyKey));
    t.b->setKeys({38, 40, 0});
    // A later list is added to the earlier one rather than replacing it, and the end marks are not
    // stored.
    t.b->setKeys({33, 0});
    EXPECT_EQ(t.b->keys, (std::vector<std::int32_t>{38, 40, 33}));
}

TEST(GumpTree, LeaveIsToldToTheLastMouseGump)
{
    Tree t;
    t.a->eventMask |= GumpEvent::Leave;
    route(t.root, GumpEvent::Move, 50, 50);
    route(t.root, GumpEvent::Move, 300, 300);
    // In order: the move to a, a's leave, the move to the root. The leave comes before the new
    // gump gets its event.
    ASSERT_EQ(handledEvents().size(), 3u);
    EXPECT_EQ(handledEvents()[1].gump, "a:leave");
    EXPECT_EQ(Gump::lastMouseGump(), t.root);
}

TEST(GumpTree, PollRedrawSeesDirtyChildrenAndRendersOnlyThen)
{
    // Created before the tree, so it is still there when the tree's surfaces go.
    PolyListManager lists;
    gumps::displayBits = 8;
    Tree t;
    Rect clip{0, 0, 639, 479};
    // The first drawing creates the root's canvas and its list; nothing is dirty after it.
    t.dispatcher.drawGumps(&clip);
    ASSERT_NE(t.root->surface.canvas(), nullptr);
    EXPECT_NE(lists.findPolyList(t.root->surface.canvas()), nullptr);
    EXPECT_FALSE(t.root->pollRedraw());
    t.b->invalidate(nullptr);
    // The root has to notice that a child is dirty. The same call renders, which clears b's flag.
    EXPECT_TRUE(t.root->pollRedraw());
    EXPECT_EQ(t.b->dirty, 0);
    t.root->moveTo(5, 6);
    EXPECT_EQ(lists.findPolyList(t.root->surface.canvas())->x, 5.0f);
    t.root->hide();
    // Hiding keeps the list and only makes it invisible, so show has nothing to create.
    EXPECT_FALSE(lists.findPolyList(t.root->surface.canvas())->visible());
    t.root->show();
    EXPECT_TRUE(lists.findPolyList(t.root->surface.canvas())->visible());
}

class Filled : public Gump {
public:
    // The rectangle makes the surface 4 wide and 3 high, without the right and bottom edges.
    Filled() : Gump(GumpId(3), nullptr, AllButIdle) { rect = Rect{10, 20, 14, 23}; }
    // Sets one pixel, second from the left in the top row, in palette colour 7.
    void draw(const Rect*, int x, int y) override { gumps::currentCanvas->fillRect(x + 1, y, x + 1, y, 7); }
};

TEST(GumpTree, SixteenBitSurfacesShowPaletteColoursOnATransparentClearAtTheGumpsPlace)
{
    PolyListManager lists;
    Palette palette;
    ASSERT_TRUE(palette.create(256));
    palette.setEntry(7, 255, 0, 0);
    // The global points into a local palette, so it is cleared right after rendering, before an
    // assertion can leave the test.
    frameworkPalette = palette.getRecord();
    gumps::displayBits = 16;
    Filled gump;
    gump.surface.render(gump);
    frameworkPalette = nullptr;
    Canvas* canvas = gump.surface.canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->width, 4);
    EXPECT_EQ(canvas->height, 3);
    // The pitch is counted in 16-bit pixels here, as the pointer is converted before indexing.
    const auto pixel = [canvas](int x, int y) { return reinterpret_cast<const std::uint16_t*>(canvas->pixels)[y * canvas->pitch + x]; };
    // Packing red with the canvas itself keeps the test independent of how its 16 bits are
    // divided.
    EXPECT_EQ(pixel(1, 0), canvas->packColour(255, 0, 0));
    EXPECT_EQ(pixel(0, 0), 0) << "cleared to transparent";
    const PolyListManager::CanvasList* list = lists.findPolyList(canvas);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->x, 10.0f);
    EXPECT_EQ(list->y, 20.0f);
    gumps::displayBits = 8;
}

TEST(GumpTree, DetachingAForeignGumpIsRefused)
{
    Tree t;
    // b is the root's child, not a's, so the call fails, logs a message and leaves both of the
    // root's children in place.
    EXPECT_FALSE(t.a->detachChild(t.b));
    EXPECT_EQ(gumps::lastLogMessage(), "Badness happened - child gump couldn't be removed.\n\nBe sad.");
    EXPECT_EQ(t.root->children.count(), 2);
}

TEST(GumpTree, GumpListFindsByKindAndSerial)
{
    Gump root;
    // A gump built with a parent joins its children at once, in order of creation.
    Gump* fieldOne = new Gump(GumpId(GumpId::make(6, 1)), &root, 0);
    new Gump(GumpId(GumpId::make(5, 1)), &root, 0);
    Gump* fieldTwo = new Gump(GumpId(GumpId::make(6, 2)), &root, 0);
    EXPECT_EQ(root.children.findByKindSerial(6, 2), fieldTwo);
    // Two children have serial 1, of kinds 6 and 5; the one added first is found.
    EXPECT_EQ(root.children.findBySerial(1), fieldOne);
    // Null starts from the beginning, and passing the last one found continues after it, skipping
    // kind 5, until null is returned.
    EXPECT_EQ(root.children.nextOfKind(nullptr, 6), fieldOne);
    EXPECT_EQ(root.children.nextOfKind(fieldOne, 6), fieldTwo);
    EXPECT_EQ(root.children.nextOfKind(fieldTwo, 6), nullptr);
}

} // namespace
