/*
 * Exercises how items of a loaded world gain, change and lose their Elements, cell footprints and
 * physics bodies as a fast area follows a camera. A test places items through the map's store,
 * runs the fixture's camera step, which serves the loaders and then updates the area, and inspects
 * the resulting entries and Elements. Tests mostly carry links across that step and look the
 * records up again afterwards. Callbacks that cannot capture report through statics or namespace
 * variables, which the tests reset themselves. Only mesh data, sizes and physics bodies are faked.
 */
#include "world/fastarea/FastArea.h"

#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/BackgroundLoader.h"
#include "world/Type.h"
#include "world/PhysicsBodySink.h"
#include "core/MeshSource.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "tests/world/FastAreaWorld.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemServices.h"
#include "world/MapItemStore.h"
#include "world/UsecodeEventSink.h"
#include "world/fastarea/FastAreaEntry.h"
#include "world/fastarea/FastAreaSpanNode.h"
#include "world/fastarea/TerrainCell.h"

namespace fastareaelementtest {

constexpr int MapNumber = 7;
constexpr int SizeTiles = 128; // 16 x 16 fast-area cells
constexpr std::uint16_t Plain = 1300;
constexpr int SmallAppearance = 7;  // bounding radius 10
// Larger than the 1024 units of a cell's side, so a sphere at a cell's centre reaches the
// neighbours on every side, while radius 10 stays within the cell.
constexpr int LargeAppearance = 20; // bounding radius 1500
constexpr int CompactAppearance = 0; // compact records show their type's default appearance: 0 here, large

// Lets mesh loads succeed without any file. The buffer is left unwritten, which does no harm
// because build() never looks at mesh data.
class FakeSource : public MeshSource {
public:
    std::int32_t entrySize(int) override { return 64; }
    std::int32_t loadSize(int) override { return 64; }
    bool readMesh(int, void*, std::int32_t) override { return true; }
};

// Gives up ownership of a bare Element. Flags, scale, tint and item found on it later were set by
// the code that fits it to its item, not here.
Element* build(int) { return new Element; }

// The radius depends on the appearance number alone, so a test picks a footprint by picking an
// appearance. The default centre makes the reach equal on both sides of the item.
bool readHeader(int appearance, Element::Header& header)
{
    header.radius = appearance == LargeAppearance || appearance == CompactAppearance ? 1500.0f : 10.0f;
    header.centre = Vector3();
    return true;
}

// Items whose Elements are built by the real loader threads, with appearances of known size.
class FastAreaElementTest : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        buildWorld({MapNumber}, SizeTiles);
        // A fatal assertion inside buildWorld only returns from buildWorld, so SetUp has to check
        // for it before using the maps.
        ASSERT_FALSE(HasFatalFailure());
        // Source, builder and header reader are in place before the loaders start, since loader
        // threads may call them from then on.
        BackgroundLoader::setMeshSource(&source);
        BackgroundLoader::setElementBuilder(build);
        Element::setHeaderReader(readHeader);
        ASSERT_TRUE(BackgroundLoader::startMeshLoader(64 * 1024, 1000));
        ASSERT_TRUE(BackgroundLoader::startInstanceLoader(1000));
        area = std::make_unique<FastArea>();
        view.setCameraMode(0);
    }

    void TearDown() override
    {
        // The area goes first, while the loaders it requests from still run. The callbacks are
        // cleared only once both loaders have stopped, so no thread can call a null builder or
        // source, and the world goes last.
        area.reset();
        BackgroundLoader::stopInstanceLoader();
        BackgroundLoader::stopMeshLoader();
        BackgroundLoader::setElementBuilder(nullptr);
        BackgroundLoader::setMeshSource(nullptr);
        Element::setHeaderReader(nullptr);
        tearDownWorld();
    }

    MapItemStore& store() { return *maps[MapNumber]->itemStore(); }

    // Creates the record, gives it its properties, then places it.
    Item* place(std::int32_t x, std::int32_t y, int appearance, std::vector<std::pair<int, std::int32_t>> properties = {},
                std::uint32_t flags = 0)
    {
        Item* record = store().createItem(Plain, static_cast<std::uint16_t>(appearance), x, y, 0, flags);
        if (!record)
            return nullptr;
        // Properties must be set before placement because placing reads them: property 76 decides
        // there whether a footprint is filed, and 73 how wide it is.
        for (const auto& [id, value] : properties)
            store().setProperty(record, id, value);
        // The call names no record, so it places the one just created; creating another in between
        // would confuse the two. Callers get the pointer that placement returns, not the one from
        // createItem.
        return store().placeItem(x, y, 0, nullptr);
    }

    // One frame with the camera at (x, y). The loaders are served before the area updates. The
    // first call also binds the map, which loads the cells around the target at once, so tests can
    // inspect Elements right after it.
    void lookAt(float x, float y)
    {
        BackgroundLoader::serviceMeshLoader(1000);
        BackgroundLoader::serviceInstanceLoader();
        view.setCameraTarget(x, y, 0.0f);
        area->update(&view, maps[MapNumber].get(), false, true);
    }

    // Null has two meanings: the item has no fast-area entry, or it has one without an Element, as
    // a dormant trigger box does.
    Element* elementOf(Item* item)
    {
        FastAreaEntry* entry = store().getFastAreaEntry(item);
        return entry ? entry->element : nullptr;
    }

    // The cells (column, row) the item's footprint reaches beyond its own.
    std::set<std::pair<int, int>> reached(const Item* item)
    {
        std::set<std::pair<int, int>> cells;
        // A node's cell is row * width + column. With 16 columns, cell 135 gives column 135 % 16 =
        // 7 and row 135 / 16 = 8.
        for (const FastAreaSpanNode* node = area->getSecondarySpans(item); node; node = node->nextOfItem)
            cells.insert({node->cell % area->width(), node->cell / area->width()});
        return cells;
    }

    FakeSource source;
    WorldView view;
    std::unique_ptr<FastArea> area;
};

TEST_F(FastAreaElementTest, ElementsAreMarkedScaledAndTintedForTheirItems)
{
    struct Case {
        const char* what;
        std::uint32_t itemFlags;
        std::vector<std::pair<int, std::int32_t>> properties;
        std::uint32_t elementFlags;
        Vector3 scale;
        Vector3 colour;
    };
    // Scales are percentages, so 200 gives 2 and 50 gives 0.5, while a 0 leaves its axis at 1. The
    // tint packs five bits per channel with red on top: 31, 0, 15 become 1, 0 and 15/31.
    const std::vector<Case> cases = {
        {"plain", 0, {}, 0, {1, 1, 1}, {1, 1, 1}},
        {"hidden", Item::flagHidden, {}, Element::FlagGhost, {1, 1, 1}, {1, 1, 1}},
        {"hidden, aged 256", Item::flagHidden, {{32, 256}}, Element::FlagGhost | Element::FlagHidden, {1, 1, 1},
         {1, 1, 1}},
        {"scaled twice", 0, {{66, 200}}, 0, {2, 2, 2}, {1, 1, 1}},
        {"narrow", 0, {{73, 50}, {75, 0}}, 0, {0.5f, 1, 1}, {1, 1, 1}},
        {"tinted", 0, {{78, (31 << 10) | (0 << 5) | 15}}, 0, {1, 1, 1}, {1, 0, 15.0f / 31.0f}},
    };
    std::vector<std::int32_t> links;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Steps of 40 put the six items at x 8200 to 8400, all in cell (8, 8), with a different
        // position each, so an Element fitted to the wrong item shows up.
        Item* item = place(8200 + 40 * static_cast<std::int32_t>(i), 8300, SmallAppearance, cases[i].properties);
        ASSERT_NE(item, nullptr);
        // Flags are added before the first camera step, so the Elements already find them when
        // they are fitted to their items.
        item->setFlags(item->flags() | cases[i].itemFlags);
        links.push_back(store().linkOf(item));
    }
    lookAt(8704, 8704);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        Item* item = store().recordAtLink(links[i]);
        Element* element = elementOf(item);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->item, item);
        // Only these two bits are compared, because a shown Element carries others, such as its
        // draw-list mark.
        EXPECT_EQ(element->flags & (Element::FlagGhost | Element::FlagHidden), cases[i].elementFlags);
        EXPECT_EQ(element->getScale(), cases[i].scale);
        EXPECT_EQ(Vector3(element->colour[0], element->colour[1], element->colour[2]), cases[i].colour);
        EXPECT_EQ(element->getPosition(), Vector3(static_cast<float>(store().worldX(item)), 8300.0f, 0.0f));
    }
}

// The items selected: shown, their Elements carry the selected mark; leaving the fast area, their
// selections go.
std::set<const Item*> selectedItems;

TEST_F(FastAreaElementTest, ASelectedItemIsMarkedWhileShownAndLosesItsSelectionWhenItLeaves)
{
    ItemServices& services = ItemServices::get();
    services.selected = [](const Item* item) { return selectedItems.count(item) != 0; };
    services.forgetSelection = [](const Item* item) { selectedItems.erase(item); };
    const std::int32_t selected = store().linkOf(place(1200, 1300, SmallAppearance));
    const std::int32_t plain = store().linkOf(place(1240, 1300, SmallAppearance));
    // A key that stands for a record elsewhere keeps its selection.
    const auto* elsewhere = reinterpret_cast<const Item*>(&services);
    selectedItems = {store().recordAtLink(selected), elsewhere};
    lookAt(1500, 1500);
    for (const auto& [link, marked] : {std::pair{selected, true}, std::pair{plain, false}}) {
        Element* element = elementOf(store().recordAtLink(link));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ((element->flags & Element::FlagSelected) != 0, marked);
    }
    // Moves from cell (1, 1) to (14, 14) on a map that does not wrap, far enough for the items'
    // cell to be released.
    lookAt(15000, 15000);
    ASSERT_EQ(elementOf(store().recordAtLink(selected)), nullptr) << "the item left the fast area";
    EXPECT_EQ(selectedItems, std::set<const Item*>{elsewhere}) << "only the selection of the item that left goes";
    services.selected = nullptr;
    services.forgetSelection = nullptr;
    selectedItems.clear();
}

TEST_F(FastAreaElementTest, LargeAppearancesReachTheCellsTheirSphereCovers)
{
    // Compact scenery is filed when the map is bound; full items with property 76 when placed.
    Item* boulder = place(8704, 8704, LargeAppearance, {}, Item::flagCompact);
    ASSERT_NE(boulder, nullptr);
    const std::int32_t boulderLink = store().linkOf(boulder);
    lookAt(8704, 8704);
    std::set<std::pair<int, int>> around;
    for (int row = 7; row <= 9; ++row)
        for (int column = 7; column <= 9; ++column)
            if (column != 8 || row != 8)
                around.insert({column, row});
    // From the centre of cell 8, 8704 - 1500 = 7204 lies in cell 7 and 8704 + 1500 = 10204 in cell
    // 9, on both axes. The item's own cell is not among the secondary spans.
    EXPECT_EQ(reached(store().recordAtLink(boulderLink)), around);

    Item* bridge = place(4608, 8704, LargeAppearance, {{76, 1}});
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(reached(bridge), (std::set<std::pair<int, int>>{{3, 7}, {3, 8}, {3, 9}, {5, 7}, {5, 8}, {5, 9}, {4, 7}, {4, 9}}));
    // Scaled to a fifth in x, the footprint stays in its column.
    Item* plank = place(12800, 8704, LargeAppearance, {{76, 1}, {73, 20}});
    ASSERT_NE(plank, nullptr);
    EXPECT_EQ(reached(plank), (std::set<std::pair<int, int>>{{12, 7}, {12, 9}}));
    // Small, or without property 76: no footprint.
    EXPECT_TRUE(reached(place(2600, 2600, SmallAppearance, {{76, 1}})).empty());
    EXPECT_TRUE(reached(place(2600, 8704, LargeAppearance)).empty());
}

TEST_F(FastAreaElementTest, AFootprintIsFiledOnRequestAndCleared)
{
    lookAt(4608, 8704);
    Item* bridge = place(4608, 8704, LargeAppearance);
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(reached(bridge).empty());
    // Sets property 76 itself and then files the spans: the 3 x 3 block less the item's own cell
    // makes 8.
    bridge->updateFootprint();
    EXPECT_EQ(store().getProperty(bridge, 76), 1);
    EXPECT_EQ(reached(bridge).size(), 8u);
    // Undoes all three traces of a footprint: the property, the record's flag and the span nodes.
    bridge->clearFootprint();
    EXPECT_EQ(store().getProperty(bridge, 76), 0);
    EXPECT_FALSE(bridge->flags() & Item::flagSpansCells);
    EXPECT_TRUE(reached(bridge).empty());
}

TEST_F(FastAreaElementTest, ElementsNearTheSeamOfAWrappingMapStandWithTheirTerrain)
{
    maps[MapNumber]->flags |= GameMap::FlagWraps;
    // Cell 15 of row 8; from column 0 the fast area places it at column -1, west of the map.
    Item* item = place(15 * 1024 + 512, 8704, SmallAppearance);
    ASSERT_NE(item, nullptr);
    const std::int32_t link = store().linkOf(item);
    lookAt(512, 8704);
    Element* element = elementOf(store().recordAtLink(link));
    ASSERT_NE(element, nullptr);
    // Column -1 starts at x = -1024, and the item stands 512 into its cell, hence -512.
    EXPECT_EQ(element->getPosition().x, -512.0f);
    EXPECT_EQ(area->getTerrainCell(15, 8)->placedColumn(), -1);

    // From column 14 the terrain is placed at 15 again, and its items with it.
    lookAt(14 * 1024 + 512, 8704);
    // The same pointer as before: crossing the seam moves the existing Element and does not build
    // another.
    ASSERT_EQ(elementOf(store().recordAtLink(link)), element);
    EXPECT_EQ(area->getTerrainCell(15, 8)->placedColumn(), 15);
    EXPECT_EQ(element->getPosition().x, 15.0f * 1024 + 512);
    EXPECT_EQ(element->getPosition().y, 8704.0f);
}

int drawListEvents = 0;

void countDrawListEvents(Item*, int event, int)
{
    drawListEvents += event == UsecodeEventSink::eventDrawList ? 1 : 0;
}

TEST_F(FastAreaElementTest, AChangedAppearanceRebuildsTheElementInPlace)
{
    Item* item = place(8704, 8704, SmallAppearance);
    ASSERT_NE(item, nullptr);
    const std::int32_t link = store().linkOf(item);
    lookAt(8704, 8704);
    item = store().recordAtLink(link);
    const Element* before = elementOf(item);
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(item->flags() & Item::flagInDrawList);
    const int listed = view.cameraDrawList().count();

    // Reset after the item has joined the draw list, so that only events caused by the appearance
    // change are counted.
    drawListEvents = 0;
    UsecodeEventSink::setHandler(countDrawListEvents);
    store().setItemAppearance(item, LargeAppearance, false);
    UsecodeEventSink::setHandler(nullptr);
    EXPECT_EQ(item->appearance(), LargeAppearance);
    Element* after = elementOf(item);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->item, item);
    EXPECT_TRUE(after->flags & Element::FlagInDrawList);
    EXPECT_EQ(view.cameraDrawList().count(), listed);
    EXPECT_EQ(drawListEvents, 0) << "the item stays in the draw list without leaving and joining";

    // Keeping the record: the Element changes, the record's appearance does not.
    store().setItemAppearance(item, SmallAppearance, true);
    EXPECT_EQ(item->appearance(), LargeAppearance);
    EXPECT_NE(elementOf(item), nullptr);
}

TEST_F(FastAreaElementTest, AChangedAppearanceGivesAnItemThatNeedsABodyANewOne)
{
    static int made = 0;
    static int regions = 0;
    static int token = 0;
    // Statics outlive a single run of the test, so the counts start over here.
    made = regions = 0;
    PhysicsBodySink::Hooks hooks;
    hooks.createItemBody = [](Item*, Element*) -> void* {
        ++made;
        return &token;
    };
    hooks.assignRegion = [](void*) { ++regions; };
    // Not solid: only the contact handler of its type makes it need a body.
    Item* item = place(8704, 8704, SmallAppearance);
    ASSERT_NE(item, nullptr);
    item->setFlags(item->flags() & ~Item::flagSolid);
    const std::int32_t link = store().linkOf(item);
    lookAt(8704, 8704);
    item = store().recordAtLink(link);
    // Set after the item has entered and before the hooks are installed, so the one body counted
    // comes from the appearance change and not from entering. Bit 4 marks the contact handler.
    Type::get(item->type())->usecodeEvents = 1u << 4;
    PhysicsBodySink::install(hooks);
    store().setItemAppearance(item, LargeAppearance, false);
    PhysicsBodySink::uninstall();
    Type::get(item->type())->usecodeEvents = 0;
    ASSERT_NE(elementOf(item), nullptr);
    EXPECT_EQ(elementOf(item)->collisionBody, &token);
    EXPECT_EQ(store().getFastAreaEntry(item)->body, &token);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(regions, 1);
    // The token is no real body, so both references to it are dropped before the fixture tears the
    // area down.
    elementOf(item)->collisionBody = nullptr;
    store().getFastAreaEntry(item)->body = nullptr;
}

// A fit-tested move of a body placed by its pose alone places it once, at the orientation the
// record holds; a character's body, or one whose contact pass had touches, follows again.
TEST_F(FastAreaElementTest, AFitTestedMovePlacesAPosedBodyOnce)
{
    static int moves = 0;
    static bool posed = false;
    static bool touches = false;
    static int token = 0;
    struct Case {
        bool posed;
        bool touches;
        int moves;
    };
    // Posed without touches gives one placement, touches add a second, and a body not placed by
    // pose gets three.
    const Case cases[] = {{true, false, 1}, {true, true, 2}, {false, false, 3}};
    Item* item = place(8704, 8704, SmallAppearance);
    ASSERT_NE(item, nullptr);
    item->setFlags(item->flags() | Item::flagSolid);
    const std::int32_t link = store().linkOf(item);
    lookAt(8704, 8704);
    item = store().recordAtLink(link);
    ASSERT_NE(elementOf(item), nullptr);
    elementOf(item)->collisionBody = &token;
    store().getFastAreaEntry(item)->body = &token;
    PhysicsBodySink::Hooks hooks;
    hooks.bodyMoved = [](void*) { ++moves; };
    hooks.placedByPose = [](void*) { return posed; };
    hooks.contactPass = [](void*) { return touches; };
    PhysicsBodySink::install(hooks);
    const Quaternion turn = Quaternion::fromEuler(0.0f, 0.0f, 0.3f);
    std::int32_t x = 8704;
    for (const Case& c : cases) {
        posed = c.posed;
        touches = c.touches;
        moves = 0;
        // A new x for each case (8720, 8736, 8752) makes every move a real one, yet stays within
        // cell 8, so the item keeps its Element.
        x += 16;
        EXPECT_TRUE(ItemHandle(item).place(WorldPoint(x, 8704, 0), turn, true));
        EXPECT_EQ(moves, c.moves) << "posed " << c.posed << ", touches " << c.touches;
        item = store().recordAtLink(link);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getWorldPosition().x, x);
        const Quaternion held = elementOf(item)->getOrientation();
        // The expected value is the turn as the record stores it, since the Element must agree
        // exactly with the record and not with the raw turn.
        const Quaternion stored = Item::storedOrientation(turn);
        EXPECT_EQ(held.x, stored.x);
        EXPECT_EQ(held.z, stored.z);
        EXPECT_EQ(held.w, stored.w);
    }
    PhysicsBodySink::uninstall();
    elementOf(item)->collisionBody = nullptr;
    store().getFastAreaEntry(item)->body = nullptr;
}

// A dormant trigger box entering with its cell gets the box of its property 64 as its body, and
// loses it silently with its entry when the cell is released.
TEST_F(FastAreaElementTest, ADormantTriggerBoxGetsItsBoxAsItsBody)
{
    static std::vector<std::vector<float>> boxes;
    static std::vector<std::pair<void*, bool>> removed;
    static int token = 0;
    boxes.clear();
    removed.clear();
    PhysicsBodySink::Hooks hooks;
    hooks.createBoxBody = [](Item*, const Vector3& low, const Vector3& high) -> void* {
        boxes.push_back({low.x, low.y, low.z, high.x, high.y, high.z});
        return &token;
    };
    hooks.removeBody = [](void* body, bool notify) { removed.emplace_back(body, notify); };
    PhysicsBodySink::install(hooks);
    // Scale 2 (bits 2..7), 10 wide, 20 deep, 5 high.
    const std::int32_t box = (2 << 2) | (10 << 8) | (20 << 16) | (5 << 24);
    // Created directly because place() has a fixed type and height 0. Property 64 again has to be
    // set before placement.
    Item* item = store().createItem(1111, SmallAppearance, 8704, 8704, 30, Item::flagDormant);
    ASSERT_NE(item, nullptr);
    store().setProperty(item, 64, box);
    item = store().placeItem(8704, 8704, 30, nullptr);
    ASSERT_NE(item, nullptr);
    const std::int32_t link = store().linkOf(item);
    lookAt(8704, 8704);
    item = store().recordAtLink(link);
    // Width and depth are centred on the item: 10 * 2 / 2 = 10 either side in x and 20 * 2 / 2 =
    // 20 in y. Height rises from the item's z, 30 to 30 + 5 * 2 = 40. A single entry also shows
    // that the body was made once.
    const std::vector<std::vector<float>> expected = {{8694, 8684, 30, 8714, 8724, 40}};
    EXPECT_EQ(boxes, expected);
    ASSERT_NE(store().getFastAreaEntry(item), nullptr);
    EXPECT_EQ(store().getFastAreaEntry(item)->body, &token);
    EXPECT_EQ(elementOf(item), nullptr);
    // x = 25088 lies beyond the map's 16384 units, so the trigger's cell is released. The hooks
    // stay installed until after this step to record the removal.
    lookAt(8704 + 16 * 1024, 8704);
    PhysicsBodySink::uninstall();
    item = store().recordAtLink(link);
    EXPECT_EQ(store().getFastAreaEntry(item), nullptr);
    // One removal, with notify false: the body goes without its contacts being told.
    const std::vector<std::pair<void*, bool>> gone = {{&token, false}};
    EXPECT_EQ(removed, gone);
}

} // namespace fastareaelementtest
