/*
 * Tests picking up, moving and dropping items, along with the coin and arrow piles, item creation
 * and the search for a drop spot that dropping relies on. Items live in the store of a real map
 * and are shown through the real fast area, while meshes are faked and TestHost stands in for the
 * camera, pointer, gumps and avatar equipment. A test sets the host's fields to say what lies
 * under the pointer, drives ItemDrag through begin, move and release, then reads the items and the
 * host's logs. Fit is decided by a wall at a fixed x, which makes blocked places easy to compute.
 */
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gumps/GumpEvent.h"
#include "core/BackgroundLoader.h"
#include "core/MeshSource.h"
#include "core/Quaternion.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "tests/support/TypeFileWriter.h"
#include "tests/world/FastAreaWorld.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemDrag.h"
#include "world/ItemDragHost.h"
#include "world/ItemHandle.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"
#include "world/NpcRecords.h"
#include "core/detail/LittleEndian.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"
#include "world/TypeNameManager.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"
#include "tests/support/NullItemDragHost.h"

namespace {

constexpr std::uint16_t Bag = 2342;
constexpr std::uint16_t Gold = 908;
constexpr std::uint16_t Chest = 1312;
// At file scope because the record source given to NpcRecords in SetUp is a lambda without
// captures. SetUp clears it for each test.
std::array<std::uint8_t, NpcRecords::count * NpcRecords::recordSize> npcTable{};
constexpr std::uint16_t Stone = 1313;
constexpr std::uint16_t Arrows = 1298;

// Everything at or beyond this x is solid rock: nothing solid fits there.
constexpr std::int32_t WallX = 3600;

// Judges by the position of the displayed element, not of the record. An item without a fast-area
// entry or element does not fit, so items must have been shown before a drop is tested. The limit
// is strict: 3599 fits, 3600 does not.
bool fitsLeftOfWall(Item* item, bool)
{
    const FastAreaEntry* entry = currentItemStore->getFastAreaEntry(item);
    return entry && entry->element && entry->element->getPosition().x < WallX;
}

// Every mesh is 64 bytes long and reads successfully without touching the buffer; the tests need
// elements, not shapes.
class FakeSource : public MeshSource {
public:
    std::int32_t entrySize(int) override { return 64; }
    std::int32_t loadSize(int) override { return 64; }
    bool readMesh(int, void*, std::int32_t) override { return true; }
};

Element* buildElement(int) { return new Element; }

bool readHeader(int, Element::Header& header)
{
    // Gives each element a radius of 10 around its own origin.
    header.radius = 10.0f;
    header.centre = Vector3();
    return true;
}

// The counterpart of fitsLeftOfWall for items that are yet to be made: there is no element to ask,
// so it goes by the proposed position.
bool shapeFitsLeftOfWall(int, int, const Vector3& at, const Quaternion&)
{
    return at.x < WallX;
}

// The camera holds the dragged copy at hold; the pick finds under; usecode events are logged.
struct TestHost : NullItemDragHost {
    ItemHandle avatar;
    Vector3 hold;
    Vector3 eye{3000.0f, 2000.0f, 500.0f};
    Item* under = nullptr;
    // Any value other than -1 puts the pointer over a gump of that kind.
    int gumpKind = -1;
    int blockCount = 0;
    std::vector<std::pair<int, int>> events;  // (type, event)
    int iconsShown = 0;

    Item* avatarItem() override { return avatar.get(); }
    Vector3 holdPoint() override { return hold; }
    Vector3 eyePosition() override { return eye; }
    Item* elementItemUnderPointer() override { return under; }
    int cameraBlockCount() override { return blockCount; }
    int gumpKindUnder(const GumpEvent&) override { return gumpKind; }
    void showDraggedIcon(Item*, const GumpEvent&) override { ++iconsShown; }
    void sendUsecodeEvent(Item* item, int event, Item*) override { events.emplace_back(item->type(), event); }
    // A fixed time, so that the recorded drop time can be compared exactly.
    std::uint32_t tickCount() override { return 4242; }

    // Armour is Helmet; wearing it gives back what replaced holds. Weapons are Sword; equipping
    // one gives back what displaced holds, deferred when deferNext is set.
    std::vector<int> barElements;
    std::vector<int> flashed;
    std::vector<int> worn;
    std::vector<ItemHandle> replaced;
    bool weaponChangeAllowed = true;
    bool deferNext = false;
    ItemHandle displaced;
    ItemHandle wielded;
    // Stays -1 until a weapon change is deferred, then holds the bar element passed along.
    int deferredElement = -1;
    // The numbers 3 and 4 come back in barElements, flashed and deferredElement, which is how the
    // tests tell armour from weapons.
    int barElementFor(Item* item) override { return isArmour(item) ? 3 : isWeapon(item) ? 4 : -1; }
    void setBarElementAvailable(int element) override { barElements.push_back(element); }
    void flashBarElement(int element) override { flashed.push_back(element); }
    bool isArmour(const Item* item) override { return item && item->type() == 1320; }
    bool isWeapon(const Item* item) override { return item && item->type() == 1321; }
    void wearArmour(ItemHandle& piece, std::vector<ItemHandle>& out) override
    {
        // The type has to be read before the piece is destroyed, as the handle leads to no item
        // afterwards.
        worn.push_back(piece.get()->type());
        piece.destroy();
        out = replaced;
    }
    bool canChangeWeapon() override { return weaponChangeAllowed; }
    bool equipWeapon(ItemHandle& weapon, std::array<ItemHandle, 3>& out, bool& deferred) override
    {
        // Keeps a handle to the weapon without destroying it, so the test can check that the very
        // item dropped is the one wielded. Just the first of the three places for displaced items
        // is filled.
        wielded = weapon;
        out[0] = displaced;
        deferred = deferNext;
        return true;
    }
    void deferStowing(int element, std::array<ItemHandle, 3>&) override { deferredElement = element; }
    std::vector<Item*> burnt;
    void spellIconDropped(Item* item) override { burnt.push_back(item); }
};

class ItemDragTest : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        buildWorld({FirstMap}, SizeTiles);
        // Assertions inside buildWorld return from buildWorld alone; without this check the setup
        // would go on with maps that may be missing.
        ASSERT_FALSE(HasFatalFailure());
        // The mesh source, element builder and header reader are in place before the loaders start
        // and before the first item is made.
        BackgroundLoader::setMeshSource(&source);
        BackgroundLoader::setElementBuilder(buildElement);
        Element::setHeaderReader(readHeader);
        ASSERT_TRUE(BackgroundLoader::startMeshLoader(64 * 1024, 1000));
        ASSERT_TRUE(BackgroundLoader::startInstanceLoader(1000));
        // Replaces the 1400 types of buildWorld, because the bag (2342) and some arrow piles
        // (5651, 5652) have higher numbers.
        std::vector<Type> types = testsupport::selfBasedTypes(6000);
        types[Bag].flags |= Type::flagContainer;
        types[Chest].flags |= Type::flagContainer;
        // Coin piles of every size share gold as their base type, and arrow piles share Arrows in
        // the same way.
        for (const PileRow& row : CoinPileTable)
            types[row.type].baseType = Gold;
        for (const PileRow& row : ArrowPileTable)
            types[row.type].baseType = Arrows;
        types[Chest].weight = Type::weightImmovable;
        testsupport::writeTypesFile(folder.file("types.dat"), types);
        ASSERT_TRUE(Type::init(folder.file("types.dat")));
        std::vector<std::vector<std::uint8_t>> names(6000);
        std::vector<int> named = {0, Bag, Gold, Chest, Stone, Arrows};
        for (const PileRow& row : CoinPileTable)
            named.push_back(row.type);
        for (int type : named)
            names[std::size_t(type)] = TypeDataWriter::typeNameEntry(type, 100, "thing");
        ASSERT_TRUE(TypeDataWriter::writeTypeNames(folder.file("typename.flx"), names));
        typeNames = std::make_unique<TypeNameManager>(folder.file("typename.flx"));
        ASSERT_TRUE(typeNames->open(false));
        typeNameManager = typeNames.get();
        // The store is set twice: the global pointer serves code such as fitsLeftOfWall, the
        // handle table resolves handles through its own.
        currentItemStore = maps[FirstMap]->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        Item::setOverlapTest(fitsLeftOfWall);
        // The avatar keeps its possessions in this map.
        npcTable.fill(0);
        // Sets the flag word of record 0. The table was zeroed just before, so no other record
        // carries a flag.
        detail::storeU32(npcTable.data() + 72, NpcRecords::flagBelongsToMap);
        NpcRecords::setSources([](int n) { return npcTable.data() + std::size_t(n) * NpcRecords::recordSize; },
                               [](int) -> Item* { return nullptr; });
        area = std::make_unique<FastArea>();
        view.setCameraMode(0);
        // Comes last because make needs the store, both loaders and the fast area.
        host.avatar = make(0, 3000, 3000);
    }

    // Runs roughly backwards through SetUp. The fast area goes while the loaders and the map still
    // exist, and the hooks are cleared because they are process-wide and would outlive the
    // fixture's source and names.
    void TearDown() override
    {
        area.reset();
        BackgroundLoader::stopInstanceLoader();
        BackgroundLoader::stopMeshLoader();
        BackgroundLoader::setElementBuilder(nullptr);
        BackgroundLoader::setMeshSource(nullptr);
        Element::setHeaderReader(nullptr);
        // Not set by SetUp but by individual tests; cleared here so that it cannot leak into the
        // next one.
        setShapeFitTest(nullptr);
        Item::setOverlapTest(nullptr);
        NpcRecords::setSources(nullptr, nullptr);
        ItemHandleTable::setCurrentStore(nullptr);
        currentItemStore = nullptr;
        // Cleared before the manager it points to is destroyed.
        typeNameManager = nullptr;
        typeNames.reset();
        tearDownWorld();
    }

    // A solid item of appearance 7 (radius 10), shown in the fast area around the avatar.
    Item* make(std::uint16_t type, std::int32_t x, std::int32_t y, std::uint32_t flags = Item::flagSolid)
    {
        currentItemStore->createItem(type, 7, x, y, 0, flags);
        // Keeps the link of the placed item instead of its pointer, and the record is looked up
        // again from that link once the fast area has been updated.
        const std::int32_t link = currentItemStore->linkOf(currentItemStore->placeItem(x, y, 0, nullptr));
        BackgroundLoader::serviceMeshLoader(1000);
        BackgroundLoader::serviceInstanceLoader();
        // The camera target stays at the avatar's place, whatever the position of the new item.
        view.setCameraTarget(3000.0f, 3000.0f, 0.0f);
        area->update(&view, maps[FirstMap].get(), false, true);
        return currentItemStore->recordAtLink(link);
    }

    // Carried gold: a gold item of that many coins inside the avatar.
    void carryGold(std::int32_t coins)
    {
        Item* gold = make(Gold, 3000, 3000);
        // The item is used through the pointer that addToContainer returns, and the count is set
        // once it is inside.
        gold = currentItemStore->addToContainer(host.avatarItem(), gold, nullptr, false);
        ASSERT_NE(gold, nullptr);
        ItemHandle(gold).setProperty(ItemProperty::quantity, coins);
    }

    std::vector<Item*> itemsOfType(std::uint16_t type)
    {
        std::vector<Item*> found;
        // Walks the first 4096 links and skips dead records. The type is compared exactly, so a
        // search for Gold does not find the other coin piles.
        for (std::int32_t link = 0; link < 4096; ++link)
            if (Item* item = currentItemStore->recordAtLink(link); Item::isLive(item) && item->type() == type)
                found.push_back(item);
        return found;
    }

    // The same event serves every step, since the host's fields, not the coordinates, decide what
    // the pointer is over.
    GumpEvent pointer() const { return GumpEvent(GumpEvent::Move, 320, 240, 0, nullptr, nullptr, 0); }

    std::unique_ptr<TypeNameManager> typeNames;
    FakeSource source;
    WorldView view;
    std::unique_ptr<FastArea> area;
    TestHost host;
};

TEST_F(ItemDragTest, PilesCountTheirTypesNominalSizeAndSplitAtTheSupplyCap)
{
    // Type 1280 stands for 5 coins until a quantity is set, which then overrides the nominal size.
    Item* small = make(1280, 100, 100);
    EXPECT_EQ(getCoinPileCount(small), 5u);
    ItemHandle(small).setProperty(ItemProperty::quantity, 7);
    EXPECT_EQ(getCoinPileCount(small), 7u);
    // Counted as a pile, a gold item without a count is 100 coins.
    EXPECT_EQ(getCoinPileCount(make(Gold, 100, 100)), 100u);
    EXPECT_EQ(getCoinPileCount(make(Stone, 100, 100)), 0u);
    EXPECT_EQ(coinPileTypeFor(11), 1281);
    EXPECT_EQ(coinPileTypeFor(20000), Gold);
    EXPECT_EQ(arrowPileTypeFor(12), 5652);
    EXPECT_EQ(arrowPileNominal(5651), 10u);
    EXPECT_EQ(arrowPileNominal(Stone), 0u);

    // 9990 carried plus 20 passes the cap of 9999. The pile keeps the 9 that fit, and the other 11
    // go into a new solid item whose type suits that count, 1281.
    carryGold(9990);
    EXPECT_EQ(getAvatarGold(host.avatarItem()), 9990);
    Item* twenty = make(1281, 200, 200);
    ItemHandle pile(twenty);
    pile.setProperty(ItemProperty::quantity, 20);
    ItemHandle overflow;
    addGoldToAvatar(pile, overflow, host.avatarItem());
    ASSERT_NE(pile.get(), nullptr);
    EXPECT_EQ(pile.getProperty(ItemProperty::quantity), 9);
    ASSERT_NE(overflow.get(), nullptr);
    EXPECT_EQ(overflow.get()->type(), 1281);
    EXPECT_EQ(overflow.getProperty(ItemProperty::quantity), 11);
    EXPECT_TRUE(overflow.get()->flags() & Item::flagSolid);

    // A full supply hands the whole pile back.
    ItemHandle full(make(1282, 300, 300));
    ItemHandle back;
    ItemHandle(host.avatarItem()->findContentOfType(Gold)).setProperty(ItemProperty::quantity, MaxAvatarGold);
    Item* original = full.get();
    addGoldToAvatar(full, back, host.avatarItem());
    // Nothing fits, so the handle passed in is emptied and back receives the original item itself,
    // not a copy.
    EXPECT_EQ(full.get(), nullptr);
    EXPECT_EQ(back.get(), original);
}

TEST_F(ItemDragTest, CreationTestsTheFitOfSolidItemsOnlyAndCanWalkTowardATarget)
{
    setShapeFitTest(shapeFitsLeftOfWall);
    const WorldPoint inWall(WallX + 100, 3000, 0);
    EXPECT_EQ(createItem(Stone, 0, inWall, Quaternion::identity, Item::flagSolid).get(), nullptr);
    // Without the solid flag the fit is not asked, so the item appears inside the rock.
    ItemHandle loose = createItem(Stone, 0, inWall, Quaternion::identity, 0);
    ASSERT_NE(loose.get(), nullptr);
    EXPECT_EQ(loose.get()->getWorldPosition(), inWall);

    const WorldPoint target(WallX - 100, 3000, 0);
    // With zero steps there is no walk, and the start at x = 3700 does not fit.
    EXPECT_EQ(createItemToward(Stone, 0, inWall, Quaternion::identity, target, 0, Item::flagSolid).get(), nullptr);
    // The target equals the start, so even 50 steps lead nowhere.
    EXPECT_EQ(createItemToward(Stone, 0, inWall, Quaternion::identity, inWall, 50, Item::flagSolid).get(), nullptr);
    // 8 units a step: 13 steps bring x from 6100 to 5996, the first place left of the wall.
    EXPECT_EQ(createItemToward(Stone, 0, inWall, Quaternion::identity, target, 12, Item::flagSolid).get(), nullptr);
    // Thirteen steps of 8 take x from 3700 to 3596, just below the wall at 3600; twelve end at
    // 3604, still inside.
    ItemHandle made = createItemToward(Stone, 0, inWall, Quaternion::identity, target, 13, Item::flagSolid);
    ASSERT_NE(made.get(), nullptr);
    EXPECT_EQ(made.get()->getWorldPosition(), WorldPoint(3596, 3000, 0));
}

// createItemAt asks the fit of a solid item with the type's appearance word, whose high half keeps
// the type's bits above the twelfth; a solid item that does not fit is not made.
TEST_F(ItemDragTest, CreationAtAPointCarriesTheHighTypeBitsInTheAppearanceWord)
{
    // Static because the lambda below captures nothing and could not reach an ordinary local.
    static int askedAppearance = -1;
    setShapeFitTest([](int, int appearance, const Vector3&, const Quaternion&) {
        askedAppearance = appearance;
        return false;
    });
    for (const int type : {int(Stone), 4100, 5000}) {
        // Reset to -1 so that a value left by the previous type cannot pass for a fresh call.
        askedAppearance = -1;
        // For 4100 and 5000 the shift by 12 gives 1, so the word is 0x10000 plus the default
        // appearance; for Stone (1313) it gives 0 and the appearance stands alone.
        const int expected = (type >> 12) << 16 | Type::get(type)->defaultAppearance;
        EXPECT_EQ(createItemAt(type, WorldPoint(3000, 3000, 0), Quaternion::identity, Item::flagSolid).get(), nullptr);
        EXPECT_EQ(askedAppearance, expected) << type;
    }
    setShapeFitTest(shapeFitsLeftOfWall);
    ItemHandle made = createItemAt(4100, WorldPoint(3000, 3000, 0), Quaternion::identity, Item::flagSolid);
    ASSERT_NE(made.get(), nullptr);
    EXPECT_EQ(made.get()->type(), 4100);
}

// Two items exist during a drag: the original stays put with its held property set, while the copy
// takes each new hold point. Release moves the original to the copy's place, removes the copy and
// clears the property.
TEST_F(ItemDragTest, ADraggedItemIsHeldWhileItsCopyFollowsAndDropsWhereTheCopyWas)
{
    Item* stone = make(Stone, 2000, 2000);
    ItemHandle stoneHandle(stone);
    ItemDrag drag(host);
    ASSERT_TRUE(drag.begin(stone, pointer()));
    EXPECT_EQ(stoneHandle.getProperty(ItemDrag::PropertyHeld), 1);
    ASSERT_NE(drag.getDraggedItem(), nullptr);
    EXPECT_NE(drag.getDraggedItem(), stoneHandle.get());
    EXPECT_EQ(drag.getDraggedItem()->type(), Stone);
    // A held item cannot be taken up twice.
    ItemDrag second(host);
    EXPECT_FALSE(second.begin(stoneHandle.get(), pointer()));

    host.hold = Vector3(2500.0f, 2100.0f, 0.0f);
    EXPECT_FALSE(drag.move(pointer()));
    EXPECT_EQ(drag.getDraggedItem()->getWorldPosition(), WorldPoint(2500, 2100, 0));
    EXPECT_EQ(stoneHandle.get()->getWorldPosition(), WorldPoint(2000, 2000, 0));

    // A plain drop on the ground returns false; drops that a container or the avatar takes in
    // return true.
    EXPECT_FALSE(drag.release(pointer()));
    EXPECT_EQ(drag.getDraggedItem(), nullptr);
    EXPECT_EQ(stoneHandle.getProperty(ItemDrag::PropertyHeld), 0);
    EXPECT_EQ(stoneHandle.get()->getWorldPosition(), WorldPoint(2500, 2100, 0));
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events.front(), std::make_pair(int(Stone), 11));

    // Immovable and unheld-only rules.
    EXPECT_FALSE(drag.begin(make(Chest, 100, 100), pointer()));
    // The chest is refused for its immovable weight, this stone because it lacks the solid flag.
    EXPECT_FALSE(drag.begin(make(Stone, 100, 100, 0), pointer()));
}

TEST_F(ItemDragTest, ADropIntoRockMovesTowardTheEyeUntilTheItemFits)
{
    ItemHandle stone(make(Stone, 2000, 2000));
    ItemDrag drag(host);
    ASSERT_TRUE(drag.begin(stone.get(), pointer()));
    host.eye = Vector3(WallX - 1000.0f, 2000.0f, 0.0f);
    // The hold point is at x = 3609 and the eye at 2600 with the same y and z, so the retreat runs
    // along x alone. It ends at 3599, the first whole unit that fits, 10 units back.
    host.hold = Vector3(WallX + 9.0f, 2000.0f, 0.0f);
    drag.move(pointer());
    drag.release(pointer());
    EXPECT_EQ(stone.get()->getWorldPosition(), WorldPoint(WallX - 1, 2000, 0));
}

TEST_F(ItemDragTest, ReleasesOverContainersTheAvatarAndGumpsFollowTheirRules)
{
    ItemHandle stone(make(Stone, 2000, 2000));
    ItemHandle bag(make(Bag, 2100, 2000));
    ItemDrag drag(host);

    // Into a container under the pointer.
    ASSERT_TRUE(drag.begin(stone.get(), pointer()));
    host.under = bag.get();
    drag.move(pointer());
    EXPECT_TRUE(drag.release(pointer()));
    EXPECT_EQ(stone.get()->getContainer(), bag.get());
    EXPECT_EQ(stone.getProperty(ItemDrag::PropertyHeld), 0);

    // Over the avatar while the camera is blocked: back where it was.
    ItemHandle other(make(Stone, 1500, 1500));
    ASSERT_TRUE(drag.begin(other.get(), pointer()));
    host.under = host.avatarItem();
    // The block count alone sends the stone back to (1500, 1500), even though the hold point at
    // 2900 is free.
    host.blockCount = 1;
    host.hold = Vector3(2900.0f, 2900.0f, 0.0f);
    drag.move(pointer());
    EXPECT_FALSE(drag.release(pointer()));
    EXPECT_EQ(other.get()->getWorldPosition(), WorldPoint(1500, 1500, 0));
    EXPECT_EQ(other.getProperty(ItemDrag::PropertyHeld), 0);

    // Over a gump: the icon takes the item and the copy goes.
    host.blockCount = 0;
    host.under = nullptr;
    ASSERT_TRUE(drag.begin(other.get(), pointer()));
    host.gumpKind = ItemDrag::ContainerGumpKind;
    // move returns true once a gump takes over. The drag has then ended: the copy is gone and the
    // original is no longer held.
    EXPECT_TRUE(drag.move(pointer()));
    EXPECT_EQ(host.iconsShown, 1);
    EXPECT_EQ(drag.getDraggedItem(), nullptr);
    EXPECT_EQ(other.getProperty(ItemDrag::PropertyHeld), 0);
    // Called when the drag is already over and no copy is left.
    drag.cancel();
}

// A spell icon let go over the world, or over the avatar, sinks in where its copy was and stays held
// while the game burns it away.
TEST_F(ItemDragTest, ASpellIconLetGoOverTheWorldLandsAndIsHandedToTheGameToBurn)
{
    for (bool overAvatar : {false, true}) {
        SCOPED_TRACE(overAvatar ? "over the avatar" : "over the ground");
        host.burnt.clear();
        ItemHandle icon(make(ItemDrag::SpellIconType, 2000, 2000));
        ItemDrag drag(host);
        ASSERT_TRUE(drag.begin(icon.get(), pointer()));
        host.under = overAvatar ? host.avatarItem() : nullptr;
        host.hold = Vector3(2500.0f, 2100.0f, 0.0f);
        drag.move(pointer());
        EXPECT_TRUE(drag.release(pointer()));
        ASSERT_TRUE(Item::isLive(icon.get()));
        // The host must receive the original exactly once, not the copy that followed the pointer.
        EXPECT_EQ(host.burnt, std::vector<Item*>{icon.get()});
        const WorldPoint at = icon.get()->getWorldPosition();
        EXPECT_EQ(std::make_pair(at.x, at.y), std::make_pair(2500, 2100));
        EXPECT_LE(at.z, 0) << "it sinks in";
        // Unlike after other drops, the held property stays set.
        EXPECT_EQ(icon.getProperty(ItemDrag::PropertyHeld), 1);
        // The host in these tests merely records the icon, so the test removes it before the next
        // round.
        icon.destroy();
    }
    host.under = nullptr;
}

TEST_F(ItemDragTest, GoldDroppedOnTheAvatarFillsTheSupplyAndTheRestLandsBesideIt)
{
    carryGold(9990);
    ItemHandle pile(make(1281, 2000, 2000));
    pile.setProperty(ItemProperty::quantity, 20);
    ItemDrag drag(host);
    ASSERT_TRUE(drag.begin(pile.get(), pointer()));
    host.under = host.avatarItem();
    drag.move(pointer());
    EXPECT_TRUE(drag.release(pointer()));
    EXPECT_EQ(lastDropTime, 4242u);
    // The place where the pile was picked up, not where it was let go.
    EXPECT_EQ(lastDropPosition, WorldPoint(2000, 2000, 0));
    EXPECT_EQ(getAvatarGold(host.avatarItem()), 9999);
    // The search covers every live record, so a single match shows that neither the dragged copy
    // nor the 9 coins taken in remain as another pile of this type. 20 - 9 leaves 11.
    const std::vector<Item*> found = itemsOfType(1281);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->getProperty(ItemProperty::quantity), 11);
    // On the first ring around the avatar: its cylinder's radius of 20 over 5-unit steps.
    EXPECT_EQ(found[0]->getWorldPosition(), WorldPoint(2975, 2975, 0));
}

TEST_F(ItemDragTest, ADropSpotOutsideTheRingsIsFoundAboveThePointAndTheClimbIsBounded)
{
    ItemHandle stone(make(Stone, 2600, 2600));
    // Rings start beyond their end: straight to the place 50 above P.
    struct Wide : TestHost {
        // An item radius of 30 and an avatar radius of 100 leave no ring to try, which forces the
        // search to go upward at once.
        void modelBounds(Item*, float& r, Vector3& c, Vector3& half) override
        {
            r = 30.0f;
            c = Vector3();
            half = Vector3(30.0f, 30.0f, 10.0f);
        }
        void avatarCylinder(float& radius, float& height) override
        {
            radius = 100.0f;
            height = 20.0f;
        }
    } wide;
    // Wide is a host of its own and starts without an avatar.
    wide.avatar = host.avatar;
    EXPECT_TRUE(findDropSpot(stone, WorldPoint(2500, 2500, 0), wide));
    EXPECT_EQ(stone.get()->getWorldPosition(), WorldPoint(2500, 2500, 50));

    // Where nothing fits at any height the climb ends and the nearest free place is taken.
    ItemHandle walled(make(Stone, WallX + 40, 3000));
    EXPECT_TRUE(findDropSpot(walled, WorldPoint(WallX + 40, 3000, 0), wide));
    // The search ignores height here, as the wall test looks at x alone, so climbing cannot help
    // and the item must end up left of the wall.
    EXPECT_LT(walled.get()->getWorldX(), WallX);
}

TEST_F(ItemDragTest, ArmourAndWeaponsDroppedOnTheAvatarAreWornAndWhatTheyReplaceLandsAtTheStart)
{
    constexpr std::uint16_t Helmet = 1320;
    constexpr std::uint16_t Sword = 1321;
    ItemDrag drag(host);
    // Uses EXPECT for begin because a fatal assertion needs a function that returns void, and this
    // one returns what release says.
    auto dropOnAvatar = [&](Item* item) {
        EXPECT_TRUE(drag.begin(item, pointer()));
        host.under = host.avatarItem();
        drag.move(pointer());
        return drag.release(pointer());
    };

    // The old helmet starts at (2600, 2600), well away from the pick-up place, so finding it near
    // (2000, 2000) proves that it was moved.
    host.replaced.emplace_back(make(Helmet, 2600, 2600));
    ItemHandle helmet(make(Helmet, 2000, 2000));
    EXPECT_TRUE(dropOnAvatar(helmet.get()));
    EXPECT_EQ(host.worn, std::vector<int>{Helmet});
    EXPECT_EQ(host.barElements, std::vector<int>{3});
    EXPECT_EQ(host.flashed, std::vector<int>{3});
    // The old helmet goes down around where the new one was taken.
    const WorldPoint old = host.replaced[0].get()->getWorldPosition();
    // A tolerance of 60 on each axis, since the ring search may choose any free spot near the
    // start.
    EXPECT_LE(std::abs(old.x - 2000), 60);
    EXPECT_LE(std::abs(old.y - 2000), 60);

    // No weapon change allowed now: the sword is put down instead.
    host.weaponChangeAllowed = false;
    ItemHandle sword(make(Sword, 2000, 2400));
    // Returns true although nothing is wielded: the drop on the avatar was handled by putting the
    // sword down near where it was taken.
    EXPECT_TRUE(dropOnAvatar(sword.get()));
    EXPECT_EQ(host.wielded.get(), nullptr);
    ASSERT_NE(sword.get(), nullptr);
    EXPECT_LE(std::abs(sword.get()->getWorldPosition().y - 2400), 60);

    // Wielded; the weapon it displaces lands at the start.
    host.weaponChangeAllowed = true;
    host.displaced = ItemHandle(make(Sword, 2700, 2700));
    // Drops the entry left by the helmet, so the next check sees the weapon's element alone.
    host.flashed.clear();
    EXPECT_TRUE(dropOnAvatar(sword.get()));
    EXPECT_EQ(host.wielded.get(), sword.get());
    EXPECT_EQ(host.flashed, std::vector<int>{4});
    // The start of this drag is wherever the sword was put down before, itself close to y = 2400,
    // so the displaced sword travels there from 2700.
    EXPECT_LE(std::abs(host.displaced.get()->getWorldPosition().y - 2400), 60);

    // A deferred change leaves the stowing to the pending action.
    host.deferNext = true;
    ItemHandle spare(make(Sword, 1800, 1800));
    host.displaced = ItemHandle(make(Sword, 2800, 2800));
    EXPECT_TRUE(dropOnAvatar(spare.get()));
    EXPECT_EQ(host.deferredElement, 4);
    // Still exactly where it was made: with a deferred change the displaced sword is not moved by
    // the drop.
    EXPECT_EQ(host.displaced.get()->getWorldPosition(), WorldPoint(2800, 2800, 0));
}

} // namespace
