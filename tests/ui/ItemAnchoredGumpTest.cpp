// Gumps bound to items: their serials and the item's bound flag, their notifier processes, and the
// per-frame follow that shows them over items on screen and hides the rest.

#include "tests/ui/ItemGumpFixture.h"

#include "core/Process.h"
#include "ui/ItemGumpPlacement.h"
#include "usecode/GumpNotifer.h"

namespace {

using itemgumps::Fixture;
using ItemGumps = Fixture;

// Opens gumps tied to world items under a root and steps frames by hand to check ids, lifetimes
// and places on the screen. Closing has two stages: lookups pass over a closed gump and its serial
// is free at once, while the item's bound flag waits for the dispatcher's next run. Frames carry
// the follow that places and shows gumps and drive the notifiers that close timed ones, so most
// results are read after a frame and not straight after a change.
ItemAnchoredGump* anchored(Gump* parent, Item* item, int mode = ItemAnchoredGump::OverItem, int seconds = 0)
{
    return ItemAnchoredGump::open<ItemAnchoredGump>(ItemAnchoredGump::FloatingText, parent, 0, 0, 40, 20, item, mode,
                                                     seconds);
}

TEST_F(ItemGumps, SerialsAreTheLowestFreeAndA257thGumpIsRefused)
{
    Item* item = itemAt(2000, 0, 1000);
    ItemAnchoredGump* first = anchored(root, item);
    ItemAnchoredGump* second = anchored(root, item);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->id, GumpId::make(12, 0));
    EXPECT_EQ(second->id, GumpId::make(12, 1));
    EXPECT_TRUE(item->flags() & Item::flagGumpsBound);
    first->close();
    EXPECT_EQ(anchored(root, item)->id, GumpId::make(12, 0)) << "a closed gump's serial is free again";
    // The reopened gump has the lower serial, yet the search gives second, so the serial does not
    // decide which one is found.
    EXPECT_EQ(findItemGump(root, item), second);

    // Serials 0 and 1 are taken, so this fills 2 to 255. The 5 seconds give these gumps notifiers;
    // the refused one below asks for the same time, so an unchanged process count shows it started
    // none.
    for (int n = 2; n < ItemAnchoredGump::SerialCount; ++n)
        ASSERT_NE(anchored(root, item, ItemAnchoredGump::OverItem, 5), nullptr) << n;
    const int processes = countProcesses(-1);
    EXPECT_EQ(anchored(root, item, ItemAnchoredGump::OverItem, 5), nullptr);
    EXPECT_EQ(countProcesses(-1), processes) << "a refused gump starts no notifier";
    // Lets the closed first gump leave the list, so that the children counted below are the open
    // ones.
    dispatcher.run();
    int bound = 0;
    for (Gump* child = root->children.first(); child; child = GumpList::after(child))
        bound += child->kind() == ItemAnchoredGump::Kind;
    EXPECT_EQ(bound, ItemAnchoredGump::SerialCount);

    // The flag stays while any gump is bound to the item and goes with the last.
    closeItemGumps(root, item);
    EXPECT_EQ(findItemGump(root, item), nullptr);
    EXPECT_TRUE(item->flags() & Item::flagGumpsBound);
    dispatcher.run();
    EXPECT_FALSE(item->flags() & Item::flagGumpsBound);
}

TEST_F(ItemGumps, TheNotifierClosesAfterTheDisplayTimeCountedAfreshOnRestart)
{
    Item* item = itemAt(2000, 0, 1000);
    ItemAnchoredGump* gump = anchored(root, item, ItemAnchoredGump::OverItem, 5);
    Process* notifier = getProcess(gump->notifier());
    ASSERT_NE(dynamic_cast<GumpNotifer*>(notifier), nullptr);
    EXPECT_EQ(notifier->getProcType(), 0) << "never saved";
    // Four of the five seconds pass, then the restart, then four more. That is eight in all but
    // four since the restart, so the gump is still open; two further frames take it past five.
    for (int i = 0; i < 4; ++i)
        frame(1000);
    ASSERT_TRUE(isOpen(gump));
    gump->restartNotifier();
    for (int i = 0; i < 4; ++i)
        frame(1000);
    EXPECT_TRUE(isOpen(gump)) << "a restart counts the whole time again";
    frame(1000);
    frame(1000);
    EXPECT_FALSE(isOpen(gump));
    EXPECT_EQ(countProcesses(-1), 0) << "the notifier ended with its gump";

    // Above 60 seconds the notifier never closes its gump; closing the gump ends the notifier.
    ItemAnchoredGump* lasting = anchored(root, item, ItemAnchoredGump::OverItem, 61);
    for (int i = 0; i < 70; ++i)
        frame(1000);
    EXPECT_TRUE(isOpen(lasting));
    // The pid is read before the close, so the gump need not be asked afterwards.
    const int pid = lasting->notifier();
    lasting->close();
    // The process can still be found by its pid here, but is already marked as ended.
    EXPECT_TRUE(getProcess(pid)->hasFlag(Process::FlagTerminated));
}

TEST_F(ItemGumps, ANotifierFindsItsGumpByPathAndNeverOneTooDeepToRecord)
{
    Gump* parent = root;
    std::vector<Gump*> chain;
    for (int level = 1; level <= 11; ++level) {
        parent = new Gump(GumpId(GumpId::make(0, static_cast<std::uint32_t>(level))), parent, Gump::AllButIdle);
        chain.push_back(parent);
    }
    // chain[n] lies n + 2 levels deep, counting the root.
    Gump* tenth = new Gump(GumpId(GumpId::make(0, 99)), chain[7], Gump::AllButIdle);
    // tenth lies at depth 10 beside chain[8], and its id 99 keeps the two apart on the path;
    // chain[10] lies at depth 12. Both notifiers get one second, which the 1500 ms frame uses up,
    // and the short frame lets the close take effect.
    auto* reachable = new GumpNotifer(1, tenth, nullptr, 0, 0);
    auto* tooDeep = new GumpNotifer(1, chain[10], nullptr, 0, 0);
    EXPECT_EQ(reachable->findGump(), tenth);
    EXPECT_EQ(tooDeep->findGump(), nullptr);
    frame(1500);
    frame(100);
    EXPECT_FALSE(chain[7]->children.contains(tenth)) << "the reachable gump was closed";
    EXPECT_TRUE(chain[9]->children.contains(chain[10])) << "the deeper one is never found";
}

TEST_F(ItemGumps, GumpsFollowItemsOnScreenAndHideWithoutClosingWhenTheyLeave)
{
    Item* item = itemAt(2000, 0, 1000);
    ItemAnchoredGump* gump = anchored(root, item);
    frame();
    frame();
    ASSERT_NE(shown(gump), nullptr);
    EXPECT_TRUE(shown(gump)->visible());
    // The left edge is the item's place on screen less half the gump's width: 320 - 20 = 300.
    EXPECT_EQ(gump->rect.left, 300) << "centred over the item";
    EXPECT_LT(gump->rect.bottom, 240) << "above the model's top";
    EXPECT_EQ(shown(gump)->x, 300.0f);

    moveItem(item, 0, -1000);
    frame();
    EXPECT_FALSE(shown(gump)->visible()) << "behind the view";
    EXPECT_TRUE(isOpen(gump));
    moveItem(item, 0, 1000);
    frame();
    EXPECT_TRUE(shown(gump)->visible()) << "seen again";

    // The item stands in front of the view again, so this hide comes from the flag alone.
    item->setFlags(item->flags() & ~Item::flagInDrawList);
    frame();
    EXPECT_FALSE(shown(gump)->visible()) << "out of the fast area";
    item->setFlags(item->flags() | Item::flagInDrawList);

    // Two hides need two shows; follow mode 0 never shows again.
    setItemGumpsVisible(root, item, false);
    setItemGumpsVisible(root, item, false);
    // Of the two pending hides this show takes away one and answers the one that is left. The call
    // with a null item then lifts that one without naming the item.
    EXPECT_EQ(gump->setShown(true), 1);
    frame();
    EXPECT_FALSE(shown(gump)->visible());
    setItemGumpsVisible(root, nullptr, true);
    frame();
    EXPECT_TRUE(shown(gump)->visible());
    setItemGumpsVisible(root, item, true);
    frame();
    EXPECT_TRUE(shown(gump)->visible()) << "a show with no hide pending changes nothing";

    Item* avatar = world.add(0, WorldPoint(0, 1000, 0), Fixture::OnScreen);
    ItemAnchoredGump* kept = anchored(root, avatar, ItemAnchoredGump::KeepPlace);
    kept->moveTo(33, 44);
    frame();
    frame();
    EXPECT_TRUE(shown(kept)->visible());
    EXPECT_EQ(kept->rect.left, 33) << "mode 0 keeps its place";
    setItemGumpsVisible(root, avatar, false);
    // The answer 0 says that no hide is pending, yet the gump stays hidden because of its follow
    // mode.
    EXPECT_EQ(kept->setShown(true), 0);
    frame();
    EXPECT_FALSE(shown(kept)->visible());
}

TEST_F(ItemGumps, SideBySideGumpsAreMovedApartAndTheTopOfTheScreenModesIgnoreTheView)
{
    Item* left = itemAt(2000, -5, 1000);
    Item* right = itemAt(2000, 5, 1000);
    ItemAnchoredGump* a = anchored(root, left);
    ItemAnchoredGump* b = anchored(root, right);
    Item* behind = itemAt(2000, 0, -1000);
    ItemAnchoredGump* top = anchored(root, behind, ItemAnchoredGump::TopOfScreenToo);
    frame();
    frame();
    // The two gumps would stand 5 pixels apart and are 40 wide, so they would overlap. The second
    // moves down by the height of 20 and then touches the first, which does not count as
    // intersecting.
    EXPECT_FALSE(ItemGumpPlacement::intersects(a->rect, b->rect));
    EXPECT_EQ(b->rect.left, a->rect.left + 5) << "pushed straight down from over its own item";
    EXPECT_EQ(b->rect.top, a->rect.top + 20);
    EXPECT_TRUE(shown(top)->visible()) << "mode 5 shows whatever the view sees";
    // The item is behind the view, so this place comes from the screen and not from the item.
    EXPECT_EQ(top->rect.left, 300);
    EXPECT_EQ(top->rect.top, 8);
}

TEST_F(ItemGumps, ButtonReleasesFallThroughToTheParent)
{
    Item* item = itemAt(2000, 0, 1000);
    ItemAnchoredGump* gump = anchored(root, item);
    // onMouse() is called directly, without the dispatcher choosing the gump. The root receives
    // both releases but not the press, and the answer is 0 for all three.
    for (std::uint32_t type : {GumpEvent::LeftUp, GumpEvent::RightUp, GumpEvent::LeftDown}) {
        GumpEvent event(type, 310, 200, 0, nullptr, gump, 0);
        EXPECT_EQ(gump->onMouse(&event), 0);
    }
    EXPECT_EQ(root->mouse, (std::vector<std::uint32_t>{GumpEvent::LeftUp, GumpEvent::RightUp}));
}

} // namespace
