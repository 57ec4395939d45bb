// Container windows, item gumps and the toolbelt in the game view: cells, saved places, drops,
// drag sequences sent through the dispatcher, belt keys and weapon swaps.

#include "tests/shell/GameViewFixture.h"

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "Gumps/GumpLibrary.h"
#include "Gumps/TooltipGump.h"
#include "core/ProcessTable.h"
#include "audio/archives/SoundTemplate.h"
#include "magic/MagicManager.h"
#include "motion/animation/AnimPlayState.h"
#include "motion/animation/AnimationClip.h"
#include "motion/animation/FrameCallbackTable.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantFactory.h"
#include "npc/WeaponTable.h"
#include "shell/GameAvatarCombat.h"
#include "usecode/FadeOutItemProcess.h"
#include "usecode/ItemFades.h"
#include "tools/HudArt.h"
#include "ui/HudHost.h"
#include "world/WorldSoundSink.h"
#include "tests/support/NullHudHost.h"

namespace {

// These type numbers index the 6000-row table that SetUp writes, so a new constant has to stay
// below 6000. A type that should answer to a name in a tooltip also has to be in SetUp's nameTypes
// list.
constexpr int Bag = 2342;
constexpr int Stone = 1300;
constexpr int Sword = 1042;
constexpr int Axe = 2640;
constexpr int SpellItem = 5522;
constexpr int SpellShortcut = 5523;

// The bitmaps are built at the first call and kept for the rest of the run. SetUp's bitmap source
// can therefore stay free of captures and look pictures up here for one test after another.
const std::map<int, std::vector<std::uint8_t>>& art()
{
    static const std::map<int, std::vector<std::uint8_t>> bitmaps = HudArt::bitmaps();
    return bitmaps;
}

class InventoryWindows : public GameViewFixture {
protected:
    void SetUp() override
    {
        // The source goes in ahead of the base set-up, so whatever that set-up loads already comes
        // from the sample art. A number without a picture gives an empty bitmap instead of an
        // error.
        gumps::setBitmapSource([](int n) {
            const auto found = art().find(n);
            return found == art().end() ? std::vector<std::uint8_t>() : found->second;
        });
        GameViewFixture::SetUp();
        // A failed ASSERT in the base set-up leaves just that function. Without this check the
        // lines below would go on with a half-built view.
        ASSERT_FALSE(HasFatalFailure());
        // The rows start out based on themselves. The coin pile types are then rebased onto the
        // gold type, so a pile still counts as gold whichever of those types it has.
        std::vector<Type> types = testsupport::selfBasedTypes(6000);
        for (const PileRow& row : CoinPileTable)
            types[row.type].baseType = MapItemStore::goldBaseType;
        // Type 0 and Bag are marked as containers before the file is written, since Type::init
        // reads the flags from that file.
        types[0].flags |= Type::flagContainer;
        types[Bag].flags |= Type::flagContainer;
        testsupport::writeTypesFile(folder.file("types-windows.dat"), types);
        ASSERT_TRUE(Type::init(folder.file("types-windows.dat")));
        // Type 5524 is left off this list: the examine test needs a type without a name.
        nameTypes({Bag, Stone, Sword, Axe, SpellItem, SpellShortcut, 1301, 1302, 1303, MapItemStore::goldBaseType, 1279, 1280,
                   1281, 1282, 1519});
        ASSERT_FALSE(HasFatalFailure());
        makeAvatar();
        // Each test starts with the backpack and the belt available. Tests about a missing
        // backpack or weapon element switch it off themselves.
        bar().setAvailable(InterfaceBar::Backpack, true);
        bar().setAvailable(InterfaceBar::Toolbelt, true);
        belt().refresh();
    }
    void TearDown() override
    {
        // The bitmap source outlasts the base tear-down, so a gump that is still around while the
        // view goes down can ask for its picture.
        GameViewFixture::TearDown();
        gumps::setBitmapSource(nullptr);
    }

    // Both helpers look their object up anew at every call, so a test holds no pointer from before
    // a change to the bar.
    InterfaceBar& bar() { return *view->interfaceBar; }
    ToolbeltGump& belt() { return *bar().toolbelt(); }

    // An item of the type inside the container (the avatar when null), at the content position.
    Item* into(Item* container, int type, int column = -1, int row = -1)
    {
        // The item is made in the world first and then handed to the store. What the store returns
        // is what the test goes on with. The check is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        Item* inside = currentItemStore->addToContainer(container ? container : world.avatar, make(type, 1000, 1100), nullptr, false);
        EXPECT_NE(inside, nullptr);
        // The position is written after the add, so the window reads the test's values. Columns
        // and rows count from 1: (1, 1) is cell 0. The default -1, -1 names no cell and leaves the
        // choice to the window.
        if (inside)
            inside->setContentGumpPosition(column, row);
        // A trigger script to use makes the item usable.
        if (inside && (type == Stone || type == SpellItem || type == SpellShortcut))
            ItemHandle(inside).setProperty(62, 1);
        return inside;
    }
    // Every call makes another window, even for a bag that has one open. Tests do not delete it:
    // those that end a window call close() and then run the dispatcher.
    ContainerGump* openBag(Item* bag)
    {
        auto* window = new ContainerGump(view);
        window->open(bag);
        return window;
    }
    // The window is opened by the same command the game uses and then looked up, so the result is
    // null if the command opened none. Callers check for that before using cells.
    BackpackWindowGump* openBackpack()
    {
        run("activate_inventory");
        return static_cast<BackpackWindowGump*>(findBackpackGump(view));
    }

    // The middle of cell index of the window, in screen coordinates.
    static std::pair<int, int> cellPoint(const ContainerGump* window, int index)
    {
        // Cell coordinates are relative to the window, hence the window's corner is added. Belt
        // cell 0 at (37, 44) gives (53, 60) from the belt's corner. The index is not checked, so
        // it must be below cells().size().
        const ContainerCell& cell = window->cells()[static_cast<std::size_t>(index)];
        return {window->rect.left + cell.left + 16, window->rect.top + cell.top + 16};
    }
    // This is screen point (51, 400). A drop there reaches the bar's backpack icon and needs no
    // open backpack window.
    std::pair<int, int> backpackIconPoint() const { return {27 + 24, 376 + 24}; }

    // The event is posted and the dispatcher run before returning, so a test can check the outcome
    // on its next line.
    void mouse(std::uint32_t type, int x, int y)
    {
        GumpEvent event(type, x, y, 0, nullptr, nullptr, 0);
        // Moves count as made with the left button down, which is what a drag needs. Plain
        // hovering is not possible through this helper; the examine test sends Idle events for
        // that.
        if (type == GumpEvent::Move)
            event.modifiers = GumpEvent::LeftHeld;
        dispatcher.postNotify(event);
        dispatcher.run();
    }
    // The pointer stops halfway before it reaches the target, so it may pass over the world or
    // another window on the way. A test for which that matters sends its own mouse events, as
    // WeaponPickedUp does.
    void drag(std::pair<int, int> from, std::pair<int, int> to)
    {
        mouse(GumpEvent::LeftDown, from.first, from.second);
        mouse(GumpEvent::Move, (from.first + to.first) / 2, (from.second + to.second) / 2);
        mouse(GumpEvent::Move, to.first, to.second);
        mouse(GumpEvent::LeftUp, to.first, to.second);
    }
    // The item gumps of the window, by cell index.
    static std::map<int, Item*> shown(const ContainerGump* window)
    {
        // The map is keyed by cell, so two gumps in the same cell would leave one entry: size()
        // counts used cells, not gumps. The kind is checked before the cast because a window can
        // have other children.
        std::map<int, Item*> out;
        for (Gump* child = window->children.first(); child; child = GumpList::after(child))
            if (child->kind() == ItemGump::Kind)
                out[static_cast<ItemGump*>(child)->cellIndex] = static_cast<ItemGump*>(child)->item();
        return out;
    }
    // The pair is (column, row), counted from 1, while shown() and cellPoint() use cell indexes
    // from 0. An item in cell 1 of the first row reads (2, 1).
    static std::pair<int, int> contentPosition(const Item* item)
    {
        std::int32_t x = 0, y = 0;
        item->getContentGumpPosition(x, y);
        return {x, y};
    }
};

// The belt's cells lie 33 apart, with 6 more after every fourth. Cell 3 is at 37 + 3 * 33 = 136,
// cell 4 at 136 + 33 + 6 = 175, and cell 8 at 175 + 4 * 33 + 6 = 313.
TEST_F(InventoryWindows, CellsFollowTheLayoutsWithTheBeltsGroupGaps)
{
    const struct {
        int key;
        int type;
        int index;
        int left, top;
    } cases[] = {
        {2, 0, 0, 37, 44},   {2, 0, 3, 136, 44},  {2, 0, 4, 175, 44},  {2, 0, 8, 313, 44},
        {2, 0, 11, 412, 44}, {1, 0, 6, 143, 157}, {1, 0, 19, 242, 223}, {0, Bag, 4, 112, 120},
    };
    for (const auto& c : cases) {
        // Type 0 in the table stands for the avatar. The layout found depends on the key and the
        // item together, so the item must be a real one.
        Item* item = c.type ? make(static_cast<std::uint16_t>(c.type), 1000, 1000) : world.avatar;
        const ContainerLayout* layout = ContainerGump::findContainerLayout(c.key, item);
        ASSERT_NE(layout, nullptr) << c.key;
        const std::vector<ContainerCell> cells = ContainerGump::cellsOf(*layout);
        const ContainerCell& cell = cells.at(static_cast<std::size_t>(c.index));
        EXPECT_EQ(std::make_pair(cell.left, cell.top), std::make_pair(c.left, c.top)) << c.key << " cell " << c.index;
        // Right and bottom lie 31 past left and top. Belt cell 0 runs from 37 to 68 and cell 1
        // starts at 70, so neighbouring cells never touch.
        EXPECT_EQ(std::make_pair(cell.right, cell.bottom), std::make_pair(c.left + 31, c.top + 31));
    }
    // Key 0 finds a layout for the bag in the table above but none for the avatar, whose layouts
    // are under keys 1 and 2.
    EXPECT_EQ(ContainerGump::findContainerLayout(0, world.avatar), nullptr);
}

TEST_F(InventoryWindows, AWindowReopensWhereItWasDraggedAndAtItsDefaultFromTheOrigin)
{
    Item* bag = make(Bag, 1200, 1000);
    // The cases share one bag, so the order counts: the origin case comes after (40, -12) has been
    // saved and still reopens at (300, 5), not at the older place. Negative coordinates are kept
    // as they are.
    const struct {
        int x, y;
        int reopenX, reopenY;
    } cases[] = {{-30, 10, -30, 10}, {40, -12, 40, -12}, {0, 0, 300, 5}, {-7, -3, -7, -3}};
    for (const auto& c : cases) {
        ContainerGump* window = openBag(bag);
        window->moveTo(c.x, c.y);
        // The drag flag is set by hand, so the release sent straight to the window ends a drag and
        // the place is saved without a whole mouse sequence.
        window->dragging = 1;
        GumpEvent up(GumpEvent::LeftUp, c.x + 100, c.y + 100, 0, nullptr, nullptr, 0);
        window->onMouse(&up);
        window->close();
        // The dispatcher runs after close(), so the old window is dealt with before the same bag
        // is opened again.
        dispatcher.run();
        ContainerGump* again = openBag(bag);
        EXPECT_EQ(std::make_pair(again->rect.left, again->rect.top), std::make_pair(c.reopenX, c.reopenY)) << c.x << ", " << c.y;
        again->close();
        dispatcher.run();
    }
}

TEST_F(InventoryWindows, ADropOnAUsedCellOrAGapTakesTheFirstFreeCell)
{
    Item* bag = make(Bag, 1200, 1000);
    Item* first = into(bag, Stone, 1, 1);
    ContainerGump* window = openBag(bag);
    // Column 1, row 1 shows in cell 0, which makes cell 1 the first free one for the drops below.
    ASSERT_EQ(shown(window), (std::map<int, Item*>{{0, first}}));
    const ContainerCell& used = window->cells()[0];
    bool merged = false;
    ItemHandle onUsed(make(1301, 1100, 1000));
    // dropItem takes the point relative to the window, unlike mouse(), which wants screen
    // coordinates.
    ASSERT_TRUE(window->dropItem(onUsed, merged, used.left + 5, used.top + 5, false));
    // Cell 0 is taken, so the item lands in cell 1, stored as column 2, row 1. The drop in the gap
    // then finds cells 0 and 1 used and gets column 3.
    EXPECT_EQ(contentPosition(onUsed.get()), std::make_pair(2, 1));
    // The two pixels between cells 0 and 1 of the first row.
    ItemHandle onGap(make(1302, 1100, 1000));
    ASSERT_TRUE(window->dropItem(onGap, merged, used.right + 1, used.top + 5, false));
    EXPECT_EQ(contentPosition(onGap.get()), std::make_pair(3, 1));
    // A stored cell that no cell of the layout has: the first free cell.
    into(bag, 1303, 7, 9);
    window->refresh();
    EXPECT_EQ(shown(window).size(), 4u);
    // Cells 0 to 2 are used by now, so the item stored at (7, 9) shows in cell 3.
    EXPECT_EQ(shown(window).count(3), 1u);
}

TEST_F(InventoryWindows, ABagOfTenShowsNineAndDropsTheTenthBesideIt)
{
    Item* bag = make(Bag, 1200, 1000);
    std::vector<ItemHandle> contents;
    // The stones go in without a position, so the window has to find cells for them. Nine fit, and
    // opening the window is what puts the tenth out.
    for (int n = 0; n < 10; ++n)
        contents.emplace_back(into(bag, Stone));
    ContainerGump* window = openBag(bag);
    EXPECT_EQ(shown(window).size(), 9u);
    int outside = 0;
    for (ItemHandle& item : contents) {
        ASSERT_TRUE(Item::isLive(item.get()));
        if (!item.get()->isContained()) {
            ++outside;
            // A height below LiftedHeight means the stone really lies in the world. Items at or
            // above it are out of the player's sight.
            EXPECT_LT(item.get()->getWorldPosition().z, ContainerGump::LiftedHeight);
        }
    }
    EXPECT_EQ(outside, 1);
    // Every cell used: placing one more finds no cell and gives it no gump.
    int index = 0;
    ItemHandle extra(into(bag, Stone));
    EXPECT_EQ(window->placeItemGump(extra.get(), index, 1, 1, true), nullptr);
    EXPECT_EQ(index, -1);
}

// The right click comes first, while usedItems is still empty, so a use it caused could not be
// mistaken for the left click's. A press and release without a move between them is a click and
// not a drag.
TEST_F(InventoryWindows, AClickUsesAnItemAndRightClicksAreSwallowed)
{
    Item* stone = into(nullptr, Stone, 1, 1);
    BackpackWindowGump* backpack = openBackpack();
    ASSERT_NE(backpack, nullptr);
    const auto at = cellPoint(backpack, 0);
    mouse(GumpEvent::RightDown, at.first, at.second);
    mouse(GumpEvent::RightUp, at.first, at.second);
    EXPECT_TRUE(usedItems.empty());
    EXPECT_EQ(findBackpackGump(view), backpack) << "a right click closed the window";
    mouse(GumpEvent::LeftDown, at.first, at.second);
    mouse(GumpEvent::LeftUp, at.first, at.second);
    EXPECT_EQ(usedItems, std::vector<Item*>{stone});
}

TEST_F(InventoryWindows, AnItemDraggedOntoABagInTheBackpackGoesIntoTheBag)
{
    Item* bag = into(nullptr, Bag, 1, 1);
    // The backpack has five cells to a row, so column 3, row 2 is cell (2 - 1) * 5 + (3 - 1) = 7,
    // the one dragged from below.
    ItemHandle stone(into(nullptr, Stone, 3, 2));
    BackpackWindowGump* backpack = openBackpack();
    ASSERT_EQ(shown(backpack).size(), 2u);
    drag(cellPoint(backpack, 7), cellPoint(backpack, 0));
    EXPECT_EQ(stone.get()->getContainer(), bag);
    // The window is looked up again because the pointer from before the drag may no longer be the
    // open one.
    backpack = static_cast<BackpackWindowGump*>(findBackpackGump(view));
    EXPECT_EQ(shown(backpack), (std::map<int, Item*>{{0, bag}}));
}

// A weapon dragged out of a bag lying in the world into the backpack window or onto the belt is
// picked up: the bar's weapon element becomes available and the weapon's pickup sound plays.
class WeaponPickedUp : public InventoryWindows, public ::testing::WithParamInterface<bool> {};

// The weapon element is turned off first, so finding it available at the end shows that the pickup
// turned it on.
TEST_P(WeaponPickedUp, ByADropIntoTheBackpackOrOntoTheBelt)
{
    const bool ontoBelt = GetParam();
    bar().setAvailable(InterfaceBar::Weapon, false);
    // The backpack window stands over the belt: it is open only for its own drop.
    BackpackWindowGump* backpack = ontoBelt ? nullptr : openBackpack();
    ASSERT_TRUE(ontoBelt || backpack);
    Item* chest = make(Bag, 1200, 1000);
    ItemHandle sword(into(chest, Sword, 1, 1));
    ContainerGump* window = openBag(chest);
    // The pointer takes up the sword within the bag's window, then jumps to the drop's cell: it
    // never passes over the world.
    const auto from = cellPoint(window, 0);
    const auto to = ontoBelt ? cellPoint(&belt(), 2) : cellPoint(backpack, 3);
    mouse(GumpEvent::LeftDown, from.first, from.second);
    mouse(GumpEvent::Move, from.first + 10, from.second + 10);
    mouse(GumpEvent::Move, to.first, to.second);
    mouse(GumpEvent::LeftUp, to.first, to.second);
    ASSERT_TRUE(Item::isLive(sword.get()));
    EXPECT_EQ(sword.get()->getContainer(), world.avatar);
    // Belt and backpack items both have the avatar as container. Property 112 tells them apart: 1
    // for an item on the belt, 0 for one in the backpack. Setting it and refreshing the belt is
    // how other tests put an item there.
    EXPECT_EQ(sword.getProperty(112), ontoBelt ? 1 : 0);
    EXPECT_TRUE(bar().isAvailable(InterfaceBar::Weapon));
    // The list must hold the sword exactly once, so a second pickup sound for the same drop fails
    // too.
    EXPECT_EQ(world.pickupSounds, std::vector<Item*>{sword.get()});
}

INSTANTIATE_TEST_SUITE_P(InventoryWindows, WeaponPickedUp, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The names replace the plain 0 and 1 in the test's output; false is
                             // the backpack, true the belt.
                             return std::string(info.param ? "OntoTheBelt" : "IntoTheBackpack");
                         });

// While the examine key is held, the pointer over an icon of the backpack window or the belt names
// the icon's item, not the pile of five stones the pointer's ray meets in the world behind it; over
// the world, a spell item whose type has no name shows its spell's name.
TEST_F(InventoryWindows, ExamineNamesTheIconsItemOrTheSpellOfASpellItem)
{
    // This has to live through the whole loop, since the spell's name is read from it.
    MagicManager magic;
    constexpr int UnnamedSpellItem = 5524;
    // The type keeps no name of its own but counts as a spell shortcut through its base type.
    // SetUp loads the type table again for the next test, so the change does not last.
    Type::get(UnnamedSpellItem)->baseType = SpellShortcut;
    ItemHandle pile(make(Stone, 1500, 1500));
    // Property 17 is the number of items in a pile and shows up as "(5) thing". The single stone
    // in the backpack shows "thing", so the two texts tell which item was named.
    pile.setProperty(17, 5);
    ItemHandle spell(make(UnnamedSpellItem, 1600, 1500));
    spell.setSpellNumber(5);
    ASSERT_NE(magic.getSpellInfo(5), nullptr);
    into(nullptr, Stone, 1, 1);
    // The sword has the same stored place as the stone. There is no clash: property 112 moves it
    // to cell 0 of the belt, and the stone keeps cell 0 of the backpack.
    ItemHandle sword(into(nullptr, Sword, 1, 1));
    sword.setProperty(112, 1);
    belt().refresh();
    BackpackWindowGump* backpack = openBackpack();
    ASSERT_NE(backpack, nullptr);
    view->examining = 1;
    // With no delay the tooltip can come up on the idles below, without waiting for time to pass.
    view->tooltipDelay = 0;
    const struct {
        const char* what;
        Item* picked;
        std::pair<int, int> at;
        std::string name;
    } cases[] = {
        {"the world", pile.get(), {600, 250}, "(5) thing"},
        {"a backpack icon", pile.get(), cellPoint(backpack, 0), "thing"},
        {"a belt icon", pile.get(), cellPoint(&belt(), 0), "thing"},
        {"a spell item in the world", spell.get(), {600, 250}, magic.getSpellInfo(5)->name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.state.setPicks(Vector3(), nullptr, c.picked, 0, 0, 0, 0);
        // The first idle takes up the gump and the item under the pointer, the second names it.
        for (int n = 0; n < 2; ++n) {
            GumpEvent idle(GumpEvent::Idle, c.at.first, c.at.second, 0, view, view, 0);
            view->onIdle(&idle);
        }
        ASSERT_NE(view->tooltipGump, nullptr);
        EXPECT_EQ(std::string(static_cast<TooltipGump*>(view->tooltipGump)->text), c.name);
        // The pick is taken away and one more idle sent, so the next case's item comes as a change
        // and not as a continuation.
        world.state.setPicks(Vector3(), nullptr, nullptr, 0, 0, 0, 0);
        GumpEvent away(GumpEvent::Idle, c.at.first, c.at.second, 0, view, view, 0);
        view->onIdle(&away);
    }
}

TEST_F(InventoryWindows, GoldDraggedOntoTheBackpackIconJoinsTheAvatarsGoldAndTheRestDrops)
{
    ItemHandle purse(make(MapItemStore::goldBaseType, 1000, 1000));
    ItemHandle overflow;
    // 9990 leaves room for 9 more coins below the limit of 9999.
    purse.setProperty(17, 9990);
    addGoldToAvatar(purse, overflow, world.avatar);
    ASSERT_TRUE(Item::isLive(purse.get()));
    // The avatar had no gold to join, so the purse is still a live item of its own and has to be
    // put into the avatar by hand.
    currentItemStore->addToContainer(world.avatar, purse.get(), nullptr, true);
    ASSERT_EQ(getAvatarGold(world.avatar), 9990);
    Item* chest = make(Bag, 1200, 1000);
    ItemHandle coins(into(chest, MapItemStore::goldBaseType, 1, 1));
    coins.setProperty(17, 20);
    ContainerGump* window = openBag(chest);
    drag(cellPoint(window, 0), backpackIconPoint());
    // Of the 20 coins 9 are taken, as 9990 + 9 = 9999, and the other 11 must turn up in the world.
    EXPECT_EQ(getAvatarGold(world.avatar), 9999);
    std::uint32_t lying = 0;
    // The rest may lie in more than one pile, so the whole range of links is summed. The chest is
    // in the world as well and has to count as 0 coins. Gold inside the avatar is contained and
    // therefore left out.
    for (std::int32_t link = 0; link < 4096; ++link)
        if (Item* item = currentItemStore->recordAtLink(link); Item::isLive(item) && !item->isContained())
            lying += getCoinPileCount(item);
    EXPECT_EQ(lying, 11u);
    EXPECT_EQ(chest->getFirstContent(), nullptr);
}

// Records the template sounds the gumps play; "Destroy" is category 21.
struct DestroySoundRecorder : NullHudHost {
    std::vector<std::pair<int, int>> played;
    // A category name other than "Destroy" gives -1, so a sound played under the wrong name would
    // not match the expected pair.
    int findSoundCategory(const char* name) const override { return std::string(name) == "Destroy" ? 21 : -1; }
    void playTemplate(int templateId, int category) override { played.emplace_back(templateId, category); }
};

TEST_F(InventoryWindows, ASpellShortcutDraggedOffTheBeltIsDestroyedWithItsTemplatesDestroySound)
{
    ItemHandle shortcut(into(nullptr, SpellShortcut, 1, 1));
    shortcut.setProperty(112, 1);
    belt().refresh();
    ASSERT_EQ(shown(&belt()).size(), 1u);
    BackpackWindowGump* backpack = openBackpack();
    DestroySoundRecorder recorder;
    // The recorder is a local object installed globally. No fatal assertion stands between here
    // and the restore, because leaving early would keep the host pointing at an object that is
    // gone.
    HudHost* previous = HudHost::install(&recorder);
    const WorldSoundSink::Hooks previousSounds = WorldSoundSink::hooks();
    WorldSoundSink::Hooks sounds;
    // Every item's template is template 9.
    sounds.loadItemTemplate = [](Item*, SoundTemplate* out) {
        SoundTemplateHeader header;
        // The hook stores a header with id 9 and parses it back, so the template is filled by the
        // game's own reader.
        header.id = 9;
        std::uint8_t image[SoundTemplateHeader::Size] = {};
        header.store(image);
        return out->parse(image, sizeof image);
    };
    WorldSoundSink::install(sounds);
    drag(cellPoint(&belt(), 0), cellPoint(backpack, 5));
    WorldSoundSink::install(previousSounds);
    HudHost::install(previous);
    // The target is a free cell of the backpack window, yet the shortcut does not end up there:
    // leaving the belt destroys it, and it is gone from both windows.
    EXPECT_FALSE(Item::isLive(shortcut.get()));
    EXPECT_TRUE(shown(&belt()).empty());
    EXPECT_TRUE(shown(static_cast<ContainerGump*>(findBackpackGump(view))).empty());
    EXPECT_EQ(recorder.played, (std::vector<std::pair<int, int>>{{9, 21}}));
}

// A spell shortcut on the belt shows its spell's picture, whatever its type's own picture; one
// without a spell shows the default. The sample art has every one of them.
TEST_F(InventoryWindows, ASpellShortcutShowsItsSpellsPicture)
{
    // The first number is the spell, the second the expected picture; spell 0 is a shortcut
    // without a spell.
    const std::pair<int, int> cases[] = {{0, ItemGump::DefaultPicture}, {5, 617}, {13, 7010}, {140, 681}, {200, 7041}};
    for (const auto& [spell, picture] : cases) {
        SCOPED_TRACE(spell);
        ItemHandle shortcut(into(nullptr, SpellShortcut, 1, 1));
        shortcut.setSpellNumber(spell);
        shortcut.setProperty(112, 1);
        belt().refresh();
        const auto cells = shown(&belt());
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(ItemGump::itemGumpShape(cells.begin()->second), picture);
        // The number alone would not prove that there is something to draw, so frame 0 of the
        // picture must also have content.
        EXPECT_FALSE(HudElement::frameOf(HudElement::loadBitmap(picture), 0).empty());
        // The shortcut is removed and the belt refreshed, so that the next pass finds a single
        // used cell again.
        shortcut.destroy();
        belt().refresh();
    }
}

TEST_F(InventoryWindows, ARefusedDropReturnsTheItemToItsCell)
{
    Item* bag = make(Bag, 1200, 1000);
    // Nine items fill the bag's cells, which is what makes the drop below fail.
    for (int n = 0; n < 9; ++n)
        into(bag, 1301);
    ItemHandle stone(into(nullptr, Stone, 2, 1));
    BackpackWindowGump* backpack = openBackpack();
    ContainerGump* full = openBag(bag);
    drag(cellPoint(backpack, 1), {full->rect.left + 100, full->rect.top + 20});
    EXPECT_EQ(stone.get()->getContainer(), world.avatar);
    // The container alone would not show a move within the backpack. The stored (2, 1), cell 1,
    // has to be unchanged as well.
    EXPECT_EQ(contentPosition(stone.get()), std::make_pair(2, 1));
    EXPECT_EQ(shown(static_cast<ContainerGump*>(findBackpackGump(view))), (std::map<int, Item*>{{1, stone.get()}}));
}

// Random drags between the backpack window, a bag window, the belt and the backpack icon never
// lose or duplicate an item.
TEST_F(InventoryWindows, RandomDragsLoseAndDuplicateNothing)
{
    Item* bag = make(Bag, 1200, 1000);
    std::vector<ItemHandle> items;
    // Types repeat among these items, so a drop that merged two equal ones into one would show up
    // below as a lost item.
    for (int n = 0; n < 6; ++n)
        items.emplace_back(into(nullptr, 1301 + n % 3));
    for (int n = 0; n < 4; ++n)
        items.emplace_back(into(bag, Stone));
    BackpackWindowGump* backpack = openBackpack();
    ContainerGump* bagWindow = openBag(bag);
    ASSERT_NE(backpack, nullptr);
    // The seed is fixed, and the standard lays down what this generator yields, so a failing step
    // number can be reached again by running the test once more.
    std::mt19937 random(7);
    // The result is from 0 to n - 1, and n must not be 0. That is why a window without items is
    // skipped before an item is picked.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 60; ++step) {
        // The backpack window is fetched again at each step, while the bag's window and the belt
        // are expected to stay.
        backpack = static_cast<BackpackWindowGump*>(findBackpackGump(view));
        ASSERT_NE(backpack, nullptr);
        ContainerGump* windows[] = {backpack, bagWindow, &belt()};
        ContainerGump* from = windows[pick(3)];
        const std::map<int, Item*> cells = shown(from);
        // A skipped step still counts, so fewer than 60 drags may take place.
        if (cells.empty())
            continue;
        auto source = cells.begin();
        std::advance(source, pick(static_cast<int>(cells.size())));
        std::pair<int, int> target;
        // One draw in four aims at the icon and one at a cell. The other two take any point of a
        // window, including gaps and borders.
        switch (pick(4)) {
        case 0:
            target = backpackIconPoint();
            break;
        case 1: {
            ContainerGump* to = windows[pick(3)];
            target = cellPoint(to, pick(static_cast<int>(to->cells().size())));
            break;
        }
        default: {
            ContainerGump* to = windows[pick(3)];
            // A point of the window on the screen (the backpack window reaches past the left edge).
            const int left = std::max(0, to->rect.left);
            // A braced list is evaluated from left to right, so the draws come in a fixed order: x
            // first, then y.
            target = {left + pick(to->rect.right - left), to->rect.top + pick(to->height())};
            break;
        }
        }
        drag(cellPoint(from, source->first), target);
        // One set serves the three windows, so an item shown both on the belt and in the backpack
        // is caught as well as one shown twice in a window.
        std::set<const Item*> seen;
        for (ContainerGump* window : std::initializer_list<ContainerGump*>{findBackpackGump(view), bagWindow, &belt()})
            for (const auto& [cell, item] : shown(window))
                EXPECT_TRUE(seen.insert(item).second) << "step " << step << ": an item shown twice";
        for (ItemHandle& item : items) {
            ASSERT_TRUE(Item::isLive(item.get())) << "step " << step << ": an item was lost";
            EXPECT_TRUE(item.get()->isContained() || item.get()->getWorldPosition().z < ContainerGump::LiftedHeight)
                << "step " << step << ": an item was left out of sight";
        }
    }
}

TEST_F(InventoryWindows, BeltKeysUseTheirCellsAcrossTheGroupGap)
{
    Item* first = into(nullptr, Stone, 1, 1);
    Item* fifth = into(nullptr, Stone, 5, 1);
    // This 112 is the belt property and has nothing to do with the key code 112 of F1 below.
    for (Item* item : {first, fifth})
        ItemHandle(item).setProperty(112, 1);
    belt().refresh();
    runKey("shortcut_beltF1", 112);
    // F5 belongs to cell 4, the first one after the group gap. The keys count cells, so the wider
    // space must not shift them. F4 is cell 3, which is empty, and adds no use.
    runKey("shortcut_beltF5", 116);
    runKey("shortcut_beltF4", 115);  // an empty cell
    EXPECT_EQ(usedItems, (std::vector<Item*>{first, fifth}));
}

TEST_F(InventoryWindows, DrawingAWeaponFromTheBeltPutsTheWieldedOneIntoItsCell)
{
    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "deferred" : "at once");
        // Each pass starts from fresh records, so the weapon wielded in the first pass is not
        // still in hand in the second.
        resetNpcTable();
        world.deferWeapons = deferred;
        ItemHandle axe(into(nullptr, Axe));
        std::array<ItemHandle, 3> displaced;
        bool later = false;
        // The axe is wielded first, without going through the belt, so that drawing the sword has
        // something to displace.
        ASSERT_TRUE(equipAvatarWeapon(*getNpcRecord(0), axe, displaced, later));
        ItemHandle sword(into(nullptr, Sword, 3, 1));
        sword.setProperty(112, 1);
        belt().refresh();
        ASSERT_TRUE(belt().useCell(2));
        // The sword is already the equipped weapon in both passes. What a deferred change puts off
        // is stowing the axe.
        EXPECT_EQ(getNpcRecord(0)->getEquipped(1), sword.get());
        ItemHandle stone;
        if (deferred) {
            EXPECT_EQ(world.pendingCallback, ToolbeltGump::SwapCallback);
            EXPECT_EQ(world.pendingValue, InterfaceBar::Weapon);
            // The sword has left the belt and the axe has not arrived, so for the moment no cell
            // is used.
            EXPECT_TRUE(shown(&belt()).empty());
            // The put-away animation's contact marker runs the pending callback: its parameter
            // is the element, the animated item the weapon put away, the request's first value
            // the row of a further displaced item.
            stone = make(Stone, 1300, 1100);
            AnimationClip clip;
            clip.animationId = 7;
            clip.markers = {AnimationMarker{10, 2, static_cast<std::uint32_t>(world.pendingValue)}};
            AnimRequest request;
            // The stone plays the further displaced item and is passed by its index, as an
            // animation request carries plain numbers and not handles.
            request.callbacks[CallbackContact] = {world.pendingCallback, static_cast<std::int32_t>(stone.getIndex()), 0};
            AnimPlayState state;
            state.apply(request, &clip, 0, false, false);
            AnimPlayState::MarkerContext context;
            context.item = &axe;
            // Advancing by 20 goes past the marker at 10, which fires the callback.
            state.advanceTime(20, true, context);
        }
        EXPECT_EQ(world.pendingCallback, 0);
        EXPECT_EQ(axe.getProperty(112), 1);
        // The axe takes cell 2, which the sword left. In the deferred pass the stone has no such
        // cell to go to and gets the first free one, cell 0.
        std::map<int, Item*> expected{{2, axe.get()}};
        if (deferred)
            expected[0] = stone.get();
        EXPECT_EQ(shown(&belt()), expected);
        EXPECT_EQ(sword.getProperty(112), 0);
        EXPECT_TRUE(bar().isAvailable(InterfaceBar::Weapon));
        // The items are removed so that they do not show on the belt in the second pass. In the
        // first pass stone is still an empty handle here.
        axe.destroy();
        sword.destroy();
        stone.destroy();
    }
}

TEST_F(InventoryWindows, ARefusedDrawKeepsTheWeaponInTheBelt)
{
    world.refuseWeapons = true;
    ItemHandle sword(into(nullptr, Sword, 2, 1));
    sword.setProperty(112, 1);
    belt().refresh();
    // True says that the cell's item was dealt with, not that the weapon changed: here the draw is
    // refused and the sword keeps both its mark and its cell.
    EXPECT_TRUE(belt().useCell(1));
    EXPECT_EQ(sword.getProperty(112), 1);
    EXPECT_EQ(shown(&belt()), (std::map<int, Item*>{{1, sword.get()}}));
}

TEST_F(InventoryWindows, SpellItemsFromTheBeltKnowWhetherAKeyUsedThemWithNoWindowOpen)
{
    ItemHandle spell(into(nullptr, SpellItem, 1, 1));
    spell.setProperty(112, 1);
    belt().refresh();
    runKey("shortcut_beltF1", 112);
    // Property 113 is 1 just for a key press with no window open. The two uses below each lack one
    // of these conditions and give 0.
    EXPECT_EQ(spell.getProperty(113), 1);
    ContainerGump* bagWindow = openBag(make(Bag, 1200, 1000));
    ASSERT_TRUE(belt().useCell(0));
    EXPECT_EQ(spell.getProperty(113), 0);
    dispatcher.run();
    bool open = false;
    // The window may be gone by now, so its pointer is compared and not followed.
    for (Gump* child = view->children.first(); child; child = GumpList::after(child))
        open |= child == bagWindow;
    EXPECT_FALSE(open) << "the bag window stays open";
    // A click (no key) with no window open: 0 as well.
    spell.setProperty(113, 7);
    for (Gump* child = belt().children.first(); child; child = GumpList::after(child))
        if (child->kind() == ItemGump::Kind)
            belt().useItem(static_cast<ItemGump*>(child));
    EXPECT_EQ(spell.getProperty(113), 0);
    EXPECT_EQ(usedItems.size(), 3u);
}

TEST_F(InventoryWindows, BeltItemsBeyondTwelveGoToTheBackpackOrTheGround)
{
    std::vector<ItemHandle> marked;
    for (int n = 0; n < 13; ++n) {
        // Thirteen marked items ask for columns 1 to 13, and the belt has twelve cells. The last
        // has no place of its own and no free cell to fall back on.
        marked.emplace_back(into(nullptr, 1301 + n % 3, n + 1, 1));
        marked.back().setProperty(112, 1);
    }
    belt().refresh();
    EXPECT_EQ(shown(&belt()).size(), 12u);
    ItemHandle& extra = marked.back();
    ASSERT_TRUE(Item::isLive(extra.get()));
    // The container is the avatar either way, so the cleared mark is what shows that the item left
    // the belt.
    EXPECT_EQ(extra.getProperty(112), 0);
    EXPECT_EQ(extra.get()->getContainer(), world.avatar) << "into the backpack";
    // Without the backpack the extra goes down beside the avatar.
    bar().setAvailable(InterfaceBar::Backpack, false);
    // The first refresh took the mark away, so it is set again to make the item too many once
    // more.
    extra.setProperty(112, 1);
    belt().refresh();
    EXPECT_EQ(shown(&belt()).size(), 12u);
    EXPECT_FALSE(extra.get()->isContained());
    EXPECT_LT(extra.get()->getWorldPosition().z, ContainerGump::LiftedHeight);
}

// The game hands a belt's or a drop's pending action to the avatar's combatant, which resolves it
// from the persistent callback table; entry 35, run when a deferred change of a weapon dropped on
// the avatar ends, stows the weapon put away and the further displaced item.
TEST_F(InventoryWindows, PendingActionsReachTheAvatarsCombatantAndStowWhatASwapDisplaced)
{
    CombatSystem combat;
    // Record 0 is the avatar's. The combat system takes the combatant in, and the assertion below
    // makes sure that the game finds this same object as the avatar's.
    auto* avatar = dynamic_cast<AvatarCombatant*>(combat.adoptCombatant(buildCombatant(0, 0)));
    ASSERT_NE(avatar, nullptr);
    ASSERT_EQ(avatarCombatant(), avatar);
    installGameAvatarCombat();

    // Naming the base class skips the test world's own version, which just records the values, and
    // runs the game's code. The same form is used for the calls below.
    world.GameViewWorld::setPendingAction(ToolbeltGump::SwapCallback, InterfaceBar::Weapon);
    EXPECT_EQ(avatar->pendingCallbackIndex, ToolbeltGump::SwapCallback);
    EXPECT_EQ(avatar->pendingCallbackValue, InterfaceBar::Weapon);
    EXPECT_NE(avatar->pendingCallback, nullptr);
    world.GameViewWorld::setPendingAction(0, -1);
    EXPECT_EQ(avatar->pendingCallbackIndex, 0);
    EXPECT_EQ(avatar->pendingCallback, nullptr);
    EXPECT_EQ(resolvePendingCallback(0), nullptr);
    // Index 0 and the table's size are the first values outside either end, so usable entries run
    // from 1 to size - 1.
    EXPECT_EQ(resolvePendingCallback(FrameCallbackTable::size), nullptr);

    std::array<ItemHandle, 3> none;
    world.deferStowing(InterfaceBar::Weapon, none);
    // This call went through the test world, which recorded the action without handing it on. The
    // recorded values are given to the game's version next.
    EXPECT_EQ(world.pendingCallback, 35);
    EXPECT_EQ(world.pendingValue, InterfaceBar::Weapon);
    world.GameViewWorld::setPendingAction(world.pendingCallback, world.pendingValue);
    ASSERT_NE(avatar->pendingCallback, nullptr);
    bar().setAvailable(InterfaceBar::Weapon, false);
    ItemHandle putAway(make(Sword, 1100, 1000)), nothing, stone(make(Stone, 1100, 1100));
    // The callback is run by hand, as the end of the change would do it: the element, the weapon
    // put away, an empty handle, then the further displaced item.
    avatar->pendingCallback(avatar->pendingCallbackValue, putAway, nothing, stone);
    EXPECT_EQ(putAway.get()->getContainer(), world.avatar);
    EXPECT_EQ(stone.get()->getContainer(), world.avatar);
    EXPECT_TRUE(bar().isAvailable(InterfaceBar::Weapon));
    EXPECT_EQ(world.pendingCallback, 0) << "the stowing clears its pending action";
    // The services are shared by every avatar combatant, so they are emptied again for the tests
    // that follow.
    AvatarCombatant::services = {};
}

// The game lets the belt and drops change the avatar's weapon only through a combatant that is not
// drawing one and has no change waiting.
TEST_F(InventoryWindows, WeaponChangesWaitForAFreeCombatant)
{
    EXPECT_FALSE(world.GameViewWorld::canChangeWeapon()) << "no combatant";
    CombatSystem combat;
    auto* avatar = dynamic_cast<AvatarCombatant*>(combat.adoptCombatant(buildCombatant(0, 0)));
    ASSERT_NE(avatar, nullptr);
    EXPECT_TRUE(world.GameViewWorld::canChangeWeapon());
    // With no weapon equipped this raises the fists, which counts as drawing until its animation
    // ends.
    avatar->toggleWeapon();
    ASSERT_TRUE(avatar->isDrawingWeapon());
    EXPECT_FALSE(world.GameViewWorld::canChangeWeapon()) << "drawing";
    WeaponClassInfo drawn{};
    ASSERT_TRUE(getWeaponClassInfo(avatar->record().weaponClass, drawn));
    // The end of the drawing is reported by its animation's number, so no animation has to be
    // played.
    avatar->onAnimEnd(drawn.drawAnimation);
    ASSERT_FALSE(avatar->isDrawingWeapon());
    EXPECT_TRUE(world.GameViewWorld::canChangeWeapon()) << "drawn";
    // A sword dropped on the avatar with its fists up waits for them to be put away.
    ItemHandle sword(into(nullptr, Sword));
    std::array<ItemHandle, 3> displaced;
    bool deferred = false;
    // The change is accepted but put off, so the call succeeds and sets deferred. From here until
    // the fists are down a second change is refused.
    ASSERT_TRUE(world.GameViewWorld::equipWeapon(sword, displaced, deferred));
    ASSERT_TRUE(deferred);
    EXPECT_FALSE(world.GameViewWorld::canChangeWeapon()) << "a change waits";
    // The sheathing starts within a few steps. The limit of four keeps a combatant that never
    // starts from hanging the test, and the assertion after the loop reports it.
    for (int n = 0; n < 4 && !avatar->isSheathingWeapon(); ++n)
        avatar->combatStep(16);
    ASSERT_TRUE(avatar->isSheathingWeapon());
    EXPECT_FALSE(world.GameViewWorld::canChangeWeapon()) << "a change waits";
    // The fists are being put away, not the sword, so the information fetched before the change
    // still names the right animation.
    avatar->onAnimEnd(drawn.sheatheAnimation);
    EXPECT_FALSE(Item::isLive(avatar->queuedWeapon.get())) << "the sword is wielded";
    EXPECT_TRUE(world.GameViewWorld::canChangeWeapon());
}

// A spell shortcut let go over the world sounds its "Destroy" sound, burns with world effect 6 and
// fades out to be destroyed.
TEST_F(InventoryWindows, ASpellShortcutLetGoOverTheWorldBurnsAndFadesAway)
{
    // The list is static so that the sound hook can reach it without a capture, and it is cleared
    // in case the test runs more than once in a process.
    static std::vector<std::string> played;
    played.clear();
    const WorldSoundSink::Hooks previousSounds = WorldSoundSink::hooks();
    WorldSoundSink::Hooks sounds;
    sounds.playItemSound = [](Item*, const char* category, const char* templateName, bool) {
        // The template name is joined to the category, so the plain "Destroy" expected below also
        // shows that no template was named.
        played.push_back(std::string(category) + (templateName ? templateName : ""));
        return true;
    };
    WorldSoundSink::install(sounds);
    Item* icon = make(SpellShortcut, 1100, 1000);
    const auto fadeOuts = [] {
        std::vector<FadeOutItemProcess*> found;
        // nextProcess() takes no argument and goes on from a shared position, so this walk must
        // not be started inside another one.
        for (Process* p = firstProcess(-1); p; p = nextProcess())
            if (auto* f = dynamic_cast<FadeOutItemProcess*>(p))
                found.push_back(f);
        return found;
    };
    // Fades and effects are counted beforehand, so the checks below measure what this drop added
    // and not what was there already.
    const std::size_t fades = fadeOuts().size();
    const int effects = worldEffectRequests();
    world.spellIconDropped(icon);
    // The previous hooks go back before the first assertion that could end the test early.
    WorldSoundSink::install(previousSounds);

    EXPECT_EQ(played, std::vector<std::string>{"Destroy"});
    ASSERT_EQ(worldEffectRequests(), effects + 1);
    const WorldEffectRequest& fire = lastWorldEffectRequest();
    EXPECT_EQ(fire.effect, 6);
    EXPECT_EQ(fire.variant, 0);
    EXPECT_EQ(fire.kind, WorldEffectRequest::AtItem);
    EXPECT_EQ(fire.from, icon);
    const float words[12] = {0, 20, 0, 0, -1, 10, 0, 5317, -1, -1, -1, -1};
    // The values are compared exactly. That works because they are small whole numbers, which a
    // float holds without rounding.
    EXPECT_TRUE(std::equal(std::begin(words), std::end(words), fire.parameters));
    // A fade-out that destroys the icon once faded, started at once.
    const std::vector<FadeOutItemProcess*> now = fadeOuts();
    ASSERT_EQ(now.size(), fades + 1);
    const FadeOutItemProcess* fade = now.back();
    EXPECT_TRUE(fade->getOptions() & FadeOutItemProcess::optionDestroy) << "destroyed once faded";
    EXPECT_EQ(fade->getFadeInterval(), 12u);
}

} // namespace
