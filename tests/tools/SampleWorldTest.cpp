/*
 * Checks the sample world from two sides: the source description as SampleWorld parses it, and the
 * game files the builder writes from it. Tests of the first kind only parse and then look for the
 * items, characters and heights that certain game features rely on. Tests of the second kind run
 * the builder into a temporary directory first, then open the result with the game's own loaders
 * and compare it with the same parsed source. Items are compared as sorted text lines, for which
 * the helpers at the top give source items and loaded items the same format. A last test feeds
 * faulty sources to the parser and expects each message to name the entry at fault.
 */
#include "tools/SampleWorld.h"
#include "tools/SampleTexts.h"
#include "magic/spells/SpellCreateReagents.h"

#include "motion/spaces/EnclosedSpace.h"
#include "npc/NPCRecord.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "motion/spaces/SpaceTreeNode.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "world/AreaTable.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/TypeNameManager.h"

#include "core/FlexFile.h"
#include "platform/win/FileIo.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleWorldBuild.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/wait.h>

namespace sampleworldtest {

// "type(contents...)" with the contents in order, depth first.
std::string describe(const SampleWorld::PlacedItem& item)
{
    // A container of type 600 holding one 610 gives "600(610())". The overload for loaded items
    // must keep this exact format, because the two results are compared as plain strings.
    std::string text = std::to_string(item.type) + "(";
    for (const SampleWorld::PlacedItem& content : item.contents)
        text += describe(content);
    return text + ")";
}

// Describes a loaded item in the same format as a source item, by walking the chain of contents in
// the full pool and recursing into each one.
std::string describe(MapItemStore& store, const Item* item, int depth = 0)
{
    // The store is passed along because an item holds no pointers: its type is read directly, but
    // its contents must be looked up through the store by offset.
    std::string text = std::to_string(item->type()) + "(";
    // Compact items are taken to hold nothing, so their property is not asked for. The depth limit
    // of 8 and the limit of 100 contents end the walk even if a damaged chain leads back to
    // itself; an item at depth 8 is written with empty parentheses.
    if (!item->isCompact() && depth < 8) {
        std::vector<std::string> contents;
        // The first content is stored as an offset into the full pool, not as a pointer. Each
        // further one is reached through next(), and the loop ends when itemAt gives null.
        auto offset = static_cast<std::uint32_t>(store.getProperty(item, ItemProperty::firstContent));
        for (const Item* content = store.full().itemAt(offset); content && contents.size() < 100;
             content = store.full().itemAt(content->next()))
            contents.push_back(describe(store, content, depth + 1));
        // Contents are kept newest first.
        for (auto it = contents.rbegin(); it != contents.rend(); ++it)
            text += *it;
    }
    return text + ")";
}

// Every item on the map as "x,y,z compact? description", sorted.
std::vector<std::string> placedItems(MapItemStore& store, const SampleWorld::Map& map)
{
    std::vector<std::string> found;
    // Compact and full items live in separate pools with their own chains per sub-cell, so both
    // must be walked to see the whole map.
    for (ItemPagePool* pool : {&store.compact(), &store.full()}) {
        // Map sizes are in tiles of 128 world units while sub-cells are counted in units of
        // subCellSize. Comparing the start of the sub-cell with the map's extent, 2048 units for
        // 16 tiles, also takes in a last sub-cell that is only partly covered.
        for (int sy = 0; sy * MapItemStore::subCellSize < map.height * 128; ++sy) {
            for (int sx = 0; sx * MapItemStore::subCellSize < map.width * 128; ++sx) {
                // The limit of 1000 is shared by both pools and all sub-cells. It ends a chain
                // that loops, and it also means that a map with more items than that could not
                // match its expected list.
                for (const Item* item = store.firstInSubCell(*pool, sx, sy); item && found.size() < 1000;
                     item = pool->itemAt(item->next()))
                    found.push_back(std::to_string(store.worldX(item)) + "," + std::to_string(store.worldY(item)) +
                                    "," + std::to_string(item->z()) + (item->isCompact() ? " c " : " f ") +
                                    describe(store, item));
            }
        }
    }
    // Chain order and pool order differ from the order in the source, so both lists are sorted
    // before they are compared. The order is that of text, where "10," comes before "9,", which
    // does no harm as both sides sort alike.
    std::sort(found.begin(), found.end());
    return found;
}

// Gives each test its own game directory to build into and clears the shared type table
// afterwards. GoogleTest makes a new fixture object for each test, so files written by one test
// are not in the directory of the next.
class SampleWorldTest : public ::testing::Test {
protected:
    // The type table is static and would otherwise outlive the test that loaded it. This also runs
    // after tests that never called Type::init, and after tests that an ASSERT ended early.
    void TearDown() override { Type::shutdown(); }

    testsupport::TempDir game;
};

// Builds the world once and reads it back part by part: types and names, terrain, placed items,
// trigger scripts and enclosed spaces. The parsed source serves as the expected value for most of
// these, so changing the sample world seldom needs a change here.
TEST_F(SampleWorldTest, BuilderWritesAWorldTheGameLoads)
{
    // The builder takes the source file and then the output directory, and its exit status comes
    // back as the result. Everything below reads what it wrote, so the test stops here if it
    // failed.
    ASSERT_EQ(runBuilder(quoted(SAMPLE_WORLD_SOURCE) + " " + quoted(game.path())), 0);
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    ASSERT_GE(world.maps.size(), 2u);

    for (const char* archive : {"sound/speech.flx", "sound/music.flx"})
        EXPECT_TRUE(std::filesystem::is_regular_file(game.file(archive))) << archive;

    // The type table must be loaded before Type::get is used in the loop below.
    ASSERT_TRUE(Type::init(game.file("static/types.dat")));
    EXPECT_EQ(Type::typeCount(), world.typeCount());
    TypeNameManager names(game.file("static/typename.flx"));
    ASSERT_TRUE(names.open(false));
    // Remembers whether the loop met a container at all. Without it, a world with no containers
    // would pass the flag comparison while never testing the set flag; the other any... variables
    // serve the same purpose for water and contents.
    bool anyContainer = false;
    for (const SampleWorld::ItemType& type : world.types) {
        const Type* record = Type::get(type.number);
        ASSERT_NE(record, nullptr) << type.name;
        EXPECT_EQ(record->defaultAppearance, type.appearance) << type.name;
        EXPECT_EQ(record->baseType, type.baseType) << type.name;
        EXPECT_EQ(record->weight, type.weight) << type.name;
        EXPECT_EQ((record->flags & Type::flagContainer) != 0, type.container) << type.name;
        anyContainer = anyContainer || type.container;
        // A type without a name has the length -1, and casting that to size_t would ask for an
        // enormous string, hence the clamp to 0. The buffer must have its full size before getName
        // writes into it, and the comparison below holds only if the length leaves out a
        // terminator.
        std::string name(static_cast<std::size_t>(std::max(names.getNameLength(type.number), 0)), '\0');
        ASSERT_TRUE(names.getName(type.number, name.data())) << type.name;
        EXPECT_EQ(name, type.name);
    }
    EXPECT_TRUE(anyContainer);
    EXPECT_EQ(names.getNameLength(5), -1) << "NPC bodies have no name";

    bool anyWater = false;
    bool anyContents = false;
    for (const SampleWorld::Map& source : world.maps) {
        GameMap map(source.number, GameMapContext{game.path()});
        ASSERT_TRUE(map.load()) << "map " << source.number;
        EXPECT_EQ(map.terrain().width, static_cast<std::uint32_t>(source.width));
        EXPECT_EQ(map.waterHeight, static_cast<std::uint32_t>(source.waterHeight));
        // Starts above any height expected in a map, so that the first tile replaces it.
        int lowest = 1 << 30;
        int highest = 0;
        for (int ty = 0; ty < source.height; ++ty) {
            for (int tx = 0; tx < source.width; ++tx) {
                const int height = map.getCornerHeight(tx, ty);
                // The loaded height may differ from the source's by up to 3 units in either
                // direction, so an exact comparison would be too strict.
                EXPECT_NEAR(height, source.heightAt(tx, ty), 3) << "map " << source.number << " tile " << tx << "," << ty;
                lowest = std::min(lowest, height);
                highest = std::max(highest, height);
            }
        }
        if (source.number != 0) { // the store of what NPCs carry is no place to look at
            EXPECT_GT(highest - lowest, 500) << "map " << source.number << " is flat";
        }
        // A map shows water when its lowest corner lies below the water height; one such map is
        // enough for the check at the end.
        anyWater = anyWater || lowest < source.waterHeight;
        std::vector<std::string> expected;
        for (const SampleWorld::PlacedItem& item : source.items) {
            anyContents = anyContents || !item.contents.empty();
            // Collects whatever an item may carry beyond its type and place. Any one of these
            // makes the item expected in full form in the line built below.
            const bool scripted = item.tag != 0 || item.triggers != std::array<int, 4>{} || item.flags != 0 ||
                                  item.solid || item.hidden || !item.properties.empty();
            // An item is expected in compact form when its type is immovable, it holds nothing and
            // it has no script data. An immovable item with tag 7 is therefore expected as " f ",
            // and the same item without the tag as " c ". The dereference of findType relies on
            // the parser having refused items of unlisted types.
            const bool fixed =
                world.findType(item.type)->weight == Type::weightImmovable && item.contents.empty() && !scripted;
            // The layout has to agree character for character with what placedItems writes,
            // including the spaces around the letter.
            expected.push_back(std::to_string(item.x) + "," + std::to_string(item.y) + "," + std::to_string(item.z) +
                               (fixed ? " c " : " f ") + describe(item));
        }
        std::sort(expected.begin(), expected.end());
        MapItemStore store(map);
        // The pools must be loaded before the chains are walked, both by placedItems and by the
        // search for scripted items.
        ASSERT_TRUE(store.loadPools()) << "map " << source.number;
        EXPECT_EQ(store.getUnplacedHead(), 0);
        // Map 0 holds the characters' bodies and inventory templates besides (checked below).
        if (source.number != 0) {
            EXPECT_EQ(placedItems(store, source), expected) << "map " << source.number;
        }
        // Scripted items carry their tag, script ids, behaviour and hidden flags and properties.
        for (const SampleWorld::PlacedItem& item : source.items) {
            // Items without this extra data, or with nothing more than the solid mark, need no
            // search of their own: their form, place and contents were covered by the list
            // comparison.
            if (item.tag == 0 && item.triggers == std::array<int, 4>{} && item.flags == 0 && !item.hidden &&
                item.properties.empty())
                continue;
            const Item* placed = nullptr;
            // A scripted item is expected in full form, so the search is confined to the full pool
            // and to the one sub-cell that holds its position: x 5200 divided by 1024 gives column
            // 5.
            for (Item* at = store.firstInSubCell(store.full(), item.x / 1024, item.y / 1024); at;
                 at = store.full().itemAt(at->next())) {
                // Height is not compared, and the search runs on to the end of the chain. If two
                // items of one type share the same x and y, the later one in the chain is the one
                // checked.
                if (at->type() == item.type && store.worldX(at) == item.x && store.worldY(at) == item.y)
                    placed = at;
            }
            ASSERT_NE(placed, nullptr) << item.type;
            EXPECT_EQ(placed->tag(), item.tag);
            // The mask is 0x100 together with the five bits from 0x4000 to 0x40000. It cuts away
            // the other bits of the loaded flags, such as the hidden bit tested next, which the
            // source keeps in a field of its own.
            EXPECT_EQ(placed->flags() & 0x7C100u, item.flags) << item.type;
            EXPECT_EQ((placed->flags() & Item::flagHidden) != 0, item.hidden) << item.type;
            // Two 16-bit script ids share one 32-bit property, the first in the low half and the
            // second in the high half. Ids 5 and 7 are stored as 5 + 7 * 65536 = 458757. Property
            // 59 holds the third and fourth in the same way.
            EXPECT_EQ(store.getProperty(placed, 62), item.triggers[0] | item.triggers[1] << 16);
            EXPECT_EQ(store.getProperty(placed, 59), item.triggers[2] | item.triggers[3] << 16);
            for (const auto& [number, value] : item.properties)
                EXPECT_EQ(store.getProperty(placed, number), value) << item.type << " property " << number;
        }
    }
    // Every script is in triggers.flx, ended.
    ASSERT_FALSE(world.triggerScripts.empty());
    FlexFile triggers;
    ASSERT_TRUE(triggers.open(game.file("static/triggers.flx").c_str(), win::GENERIC_READ, -1, 1));
    for (const SampleWorld::TriggerScript& script : world.triggerScripts) {
        // A stored command takes 6 bytes and one closing command follows the last, so a script of
        // three commands takes 24 bytes.
        const std::size_t size = (script.commands.size() + 1) * 6;
        std::vector<std::uint8_t> bytes(size);
        // The returned byte count must equal the expected size, so a script that was stored
        // without its closing command fails here before its bytes are looked at.
        ASSERT_EQ(triggers.readEntry(script.id, bytes.data(), -1, 0), static_cast<std::int32_t>(size)) << script.id;
        EXPECT_EQ(bytes[0], script.commands[0][0]);
        // The closing command begins 6 bytes before the end, at byte 18 for a script of three
        // commands, and has 0xFF where the others have their opcode.
        EXPECT_EQ(bytes[size - 6], 0xFF);
    }
    triggers.close();
    EXPECT_TRUE(anyWater);
    EXPECT_TRUE(anyContents);

    // The hall's two rooms are spaces the game finds points in, joined by a portal.
    EnclosedSpaceSystem spaces(game.file("static/spaces.flx"), game.file("static/treedat.flx"), false);
    // The tree is built for one map at a time and has to exist before root() and space() are asked
    // for anything.
    spaces.buildTreeForMap(14);
    ASSERT_NE(spaces.root(), nullptr);
    // Sample points with the index of the space expected to hold each one. The last lies outside
    // both rooms and expects -1, the value used below when findSpace gives null, so a search that
    // always finds something would fail.
    const struct {
        Vector3 point;
        int index;
    } points[] = {{Vector3(5200, 9600, 2000), 11}, {Vector3(5600, 9500, 2100), 12}, {Vector3(4900, 9600, 2000), -1}};
    for (const auto& p : points) {
        const EnclosedSpace* found = spaces.root()->findSpace(p.point);
        EXPECT_EQ(found ? found->index : -1, p.index) << p.point.x;
    }
    ASSERT_NE(spaces.space(11), nullptr);
    EXPECT_TRUE(spaces.space(11)->flags & EnclosedSpace::flagClosed);
}

// Create Reagents picks its reagent by the class of the ground's texture: the start map's ground,
// with its patches, offers every one of the ten classes.
TEST_F(SampleWorldTest, TheStartMapsGroundOffersEveryReagentClass)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const auto map = std::find_if(world.maps.begin(), world.maps.end(), [](const auto& m) { return m.number == 14; });
    ASSERT_NE(map, world.maps.end());
    // A set keeps each class once, however many tiles share it, so its size is the number of
    // different classes met.
    std::set<int> classes;
    for (int ty = 0; ty < map->height; ++ty)
        for (int tx = 0; tx < map->width; ++tx) {
            // The texture is asked for with the tile's height, since it depends on the height as
            // well as on the position. Reshaping the ground can therefore change which reagents it
            // offers.
            const int texture = map->textureOf(tx, ty, map->heightAt(tx, ty));
            // An ASSERT rather than an EXPECT, so that an index of 58 or more ends the test before
            // it reaches classOfTexture.
            ASSERT_LT(texture, 58) << "tile " << tx << " " << ty;
            classes.insert(SpellCreateReagents::classOfTexture(texture));
        }
    EXPECT_EQ(classes.size(), 10u);
}

// The cellar's crusty stands on dry ground within a few strides of a pool: water markers (type
// 3030, their z the water height) whose water stands over the ground where they are.
TEST_F(SampleWorldTest, TheCellarsCrustyStandsDryBesideItsPool)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const auto map = std::find_if(world.maps.begin(), world.maps.end(), [](const auto& m) { return m.number == 2; });
    ASSERT_NE(map, world.maps.end());
    // Identifies the creature by its map and creature type, not by name or number, so renaming or
    // renumbering it does not disturb the test.
    const auto crusty = std::find_if(world.npcs.begin(), world.npcs.end(),
                                     [](const auto& n) { return n.map == 2 && n.creatureType == 4; });
    ASSERT_NE(crusty, world.npcs.end());
    const double tile = 128.0;
    // World positions become tile positions here. Dividing by a double keeps the part within the
    // tile, so x 200 becomes 1.5625 and not 1.
    const int ground = map->heightAt(crusty->x / tile, crusty->y / tile);
    int pools = 0;
    for (const SampleWorld::PlacedItem& item : map->items) {
        if (item.type != 3030)
            continue;
        // These two checks apply to every marker of the map, near or far: its water must stand
        // above the ground at the marker, yet below the ground under the creature. A new marker in
        // a higher pool elsewhere in the cellar would fail the second one.
        EXPECT_GT(item.z, map->heightAt(item.x / tile, item.y / tile)) << "a marker at " << item.x << ", " << item.y;
        EXPECT_LT(item.z, ground) << "the crusty stands dry";
        // The comparison counts as 0 or 1. A radius of 400 units is a little over three tiles.
        pools += std::hypot(item.x - crusty->x, item.y - crusty->y) < 400.0;
    }
    EXPECT_GT(pools, 0);
}

// Ties the sample world to numbers the game uses by itself: the place where a new game starts, and
// the item types that have a fixed meaning. Moving the start map's hills, water or items may break
// it even though the source still parses.
TEST_F(SampleWorldTest, ANewGameStartsOnMap14AmongItsThingsAndMap0HoldsOnlyWhatNpcsCarry)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const SampleWorld::Map* start = nullptr;
    for (const SampleWorld::Map& map : world.maps) {
        if (map.number == 0) {
            EXPECT_TRUE(map.items.empty());
        }
        if (map.number == 14)
            start = &map;
    }
    ASSERT_NE(start, nullptr);
    // (6155, 10125, 1942): dry ground near that height, at least 16 tiles from every edge, with
    // things to find nearby.
    const double tx = 6155 / 128.0;
    // The start lies at about tile 48.09, 79.10.
    const double ty = 10125 / 128.0;
    EXPECT_GE(std::min(tx, ty), 16.0);
    // Needs a width of at least 64.09 and a height of at least 95.10 tiles. Since the parser
    // accepts powers of two only, the start map cannot be smaller than 128 by 128.
    EXPECT_GE(std::min(start->width - tx, start->height - ty), 16.0);
    EXPECT_NEAR(start->heightAt(tx, ty), 1942, 200);
    EXPECT_GT(start->heightAt(tx, ty), start->waterHeight);
    int near = 0;
    // Counts items lying on the ground within 1500 units, measured in the plane; what lies inside
    // a container is not counted.
    for (const SampleWorld::PlacedItem& item : start->items)
        near += std::hypot(item.x - 6155.0, item.y - 10125.0) < 1500.0 ? 1 : 0;
    EXPECT_GE(near, 3);

    // Numbers that have a meaning of their own are used for that only.
    for (const SampleWorld::ItemType& type : world.types) {
        // Both the type itself and any type based on it are covered, so neither may be given
        // another name.
        if (type.number == 612 || type.baseType == 612) {
            EXPECT_EQ(type.name, "Cannon") << type.number << ": 612 is the cannon";
        }
        if (type.name.ends_with("Key")) {
            EXPECT_EQ(type.baseType, 573) << type.name << ": keys are of base type 573";
        }
        // The number itself is fixed here, not the base type. As a number may be listed once only,
        // at most one type can have a name with this ending.
        if (type.name.ends_with("Coin")) {
            EXPECT_EQ(type.number, 908) << type.name << ": gold coins are type 908";
        }
    }
}

// The sample world's map of that number, or null.
const SampleWorld::Map* mapNumbered(const SampleWorld& world, int number)
{
    // The result points into world.maps, so it stays valid only while the world exists and its
    // list of maps is not changed.
    const auto map = std::find_if(world.maps.begin(), world.maps.end(), [number](const auto& m) { return m.number == number; });
    return map == world.maps.end() ? nullptr : &*map;
}

// Map 14 holds a chest to open, a locked one with its key, the bag, a crate to break, potions,
// bottles, a bowl, the mixing bench and a healing fountain; nothing there harms the avatar.
TEST_F(SampleWorldTest, Map14HoldsContainersAndDrinksThatDoNoHarm)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const SampleWorld::Map* start = mapNumbered(world, 14);
    ASSERT_NE(start, nullptr);
    // Counts items lying on the map itself; the loop below adds what lies in containers.
    const auto count = [&](int type) {
        return std::count_if(start->items.begin(), start->items.end(),
                             [type](const SampleWorld::PlacedItem& item) { return item.type == type; });
    };
    // A type counts as present if it lies on the ground or directly inside a container there. The
    // inner lambda is called on the spot to add up the contents, one level deep, so something in a
    // bag inside a chest would not be found.
    for (int type : {1221, 2342, 1882, 833, 836, 837, 840, 798, 4727, 5649, 1861})
        EXPECT_GE(count(type) + [&] {
            int inside = 0;
            for (const SampleWorld::PlacedItem& item : start->items)
                for (const SampleWorld::PlacedItem& content : item.contents)
                    inside += content.type == type ? 1 : 0;
            return inside;
        }(), 1) << type;
    EXPECT_EQ(count(835), 0) << "no poison potion";
    EXPECT_EQ(count(5700), 0) << "no serpent venom";

    int locked = 0;
    for (const SampleWorld::PlacedItem& chest : start->items) {
        if (chest.type == 1861) {
            // The mask covers the three bits 0x4000, 0x8000 and 0x10000, and only the lowest may
            // be set. Comparing the whole group also rules out combinations such as 0xC000.
            EXPECT_EQ(chest.flags & 0x1C000u, 0x4000u) << "the fountain heals";
        }
        // On a chest the bit 0x8000 marks the lock, while on the fountain above the same bit
        // belongs to the group that sets its effect. Flag bits have to be read together with the
        // type.
        if (chest.type != 1221 || !(chest.flags & 0x8000))
            continue;
        ++locked;
        // A key fits when its type is based on 573 and its tag equals the chest's. It has to lie
        // on the map itself: a key moved into a container would not be seen here.
        const bool keyed = std::any_of(start->items.begin(), start->items.end(), [&](const SampleWorld::PlacedItem& key) {
            const SampleWorld::ItemType* type = world.findType(key.type);
            return type && type->baseType == 573 && key.tag == chest.tag;
        });
        EXPECT_TRUE(keyed) << "the locked chest's key lies on the map";
    }
    // Exactly one, because the check for the key sits inside the loop and would never run if no
    // chest were locked.
    EXPECT_EQ(locked, 1);
}

// Barrier of Life raises its barrier over the altar (type 5408, searched within 2000 of the caster)
// from the eight shrine stones (each searched within 1400 of the point 100 above the altar).
TEST_F(SampleWorldTest, Map14HoldsTheAltarWithItsEightShrinesInReach)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const SampleWorld::Map* start = mapNumbered(world, 14);
    ASSERT_NE(start, nullptr);
    const auto altar = std::find_if(start->items.begin(), start->items.end(),
                                    [](const SampleWorld::PlacedItem& item) { return item.type == 5408; });
    ASSERT_NE(altar, start->items.end());
    ASSERT_NE(world.findType(5408), nullptr);
    for (int shrine : {5288, 5468, 4956, 5508, 4938, 5472, 5291, 5496}) {
        ASSERT_NE(world.findType(shrine), nullptr) << shrine;
        // Reach is tested along each axis by itself, as a square and not a circle. A stone 1400
        // away in both x and y still counts, though it is about 1980 away in a straight line.
        // Height plays no part.
        const bool inReach = std::any_of(start->items.begin(), start->items.end(), [&](const SampleWorld::PlacedItem& item) {
            return item.type == shrine && std::abs(item.x - altar->x) <= 1400 && std::abs(item.y - altar->y) <= 1400;
        });
        EXPECT_TRUE(inReach) << shrine;
    }
}

// The valor shrine (the object based on NPC 68, tag 65530) has its cleansing set within the
// sequence's reach of 1280: the solid rune plate of its tag (pieces dropped on it rest on it), whose trigger 2 runs trigger effect 0 on the
// shrine of its tag (as the shrine's own trigger 2 does), the solid rune 4890 and second piece 5288, the marker 49995 and the pieces 4382,
// 3239 and 5288 tagged 1330. Duzaruz (NPC 6) stands within 400 of the three artefacts, with the
// spirit marker 54046 beside him.
TEST_F(SampleWorldTest, Map14HoldsTheValorShrinesCleansingSetAndDuzaruzsArtefacts)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const SampleWorld::Map* start = mapNumbered(world, 14);
    ASSERT_NE(start, nullptr);
    // Gives the first item on the map with this type and tag, or null. Leaving solid at false
    // accepts solid and passable items alike; true insists on a solid one.
    auto find = [&](int type, int tag, bool solid = false) -> const SampleWorld::PlacedItem* {
        for (const SampleWorld::PlacedItem& item : start->items)
            if (item.type == type && item.tag == tag && (!solid || item.solid))
                return &item;
        return nullptr;
    };
    // A null item counts as out of reach, so a result of find can be passed straight in and a
    // missing item shows up as a failed check. The limit itself is already outside.
    auto within = [](const SampleWorld::PlacedItem* a, int x, int y, double reach) {
        return a && std::hypot(a->x - x, a->y - y) < reach;
    };
    const SampleWorld::PlacedItem* shrine = find(6463, 65530);
    ASSERT_NE(shrine, nullptr);
    ASSERT_NE(world.findType(6463), nullptr);
    // The shrine's item type is based on NPC 68, and the script commands below name their target
    // by that same number.
    EXPECT_EQ(world.findType(6463)->baseType, 68);
    const SampleWorld::PlacedItem* plate = find(1111, 65530, true);
    // Must be an ASSERT: it also fails when no plate was found, and the next search dereferences
    // the plate.
    ASSERT_TRUE(within(plate, shrine->x, shrine->y, 1280));
    const auto script = std::find_if(world.triggerScripts.begin(), world.triggerScripts.end(),
                                     [&](const auto& s) { return s.id == plate->triggers[2]; });
    ASSERT_NE(script, world.triggerScripts.end());
    // The fields are opcode, tag class, type and operand. The whole list is compared, so the
    // plate's script may hold this one command and nothing else.
    EXPECT_EQ(script->commands, (std::vector<std::array<int, 4>>{{61, 16, 68, 0}}));
    // The shrine's own trigger 2 (its talk while it holds both rune bits) starts it again on itself.
    const auto again = std::find_if(world.triggerScripts.begin(), world.triggerScripts.end(),
                                    [&](const auto& s) { return s.id == shrine->triggers[2]; });
    ASSERT_NE(again, world.triggerScripts.end());
    // In the shrine's own script the same command comes last, after its talk, so the earlier
    // commands are free to change.
    EXPECT_EQ(again->commands.back(), (std::array<int, 4>{61, 16, 68, 0}));
    // This command has to stand directly before the one that starts the effect. Placing anything
    // between the two would fail here, as the position is counted from the end.
    EXPECT_EQ(again->commands[again->commands.size() - 2], (std::array<int, 4>{20, 0, 0, 1})) << "itself included";
    // Each entry is type, tag and whether it must be solid. Type 5288 appears twice because two
    // separate pieces are needed: a solid one without a tag and another tagged 1330.
    for (const auto& [type, tag, solid] : std::initializer_list<std::tuple<int, int, bool>>{
             {4890, 0, true}, {5288, 0, true}, {1134, 49995, false}, {4382, 1330, false}, {3239, 1330, false},
             {5288, 1330, false}}) {
        // Adds the type and tag to any failure message in this pass of the loop, which would
        // otherwise not tell which entry failed.
        SCOPED_TRACE(testing::Message() << type << " tag " << tag);
        ASSERT_NE(world.findType(type), nullptr);
        EXPECT_TRUE(within(find(type, tag, solid), shrine->x, shrine->y, 1280));
    }
    // The restored base and piece wait dying and dormant, unseen, until the cleansing restores them.
    for (int type : {3239, 5288}) {
        ASSERT_NE(find(type, 1330), nullptr) << type;
        // The value is 0x40000 plus 0x100, the latter being the dying bit. It is compared in full,
        // so no further flag may be set on these pieces.
        EXPECT_EQ(find(type, 1330)->flags, 0x40100u) << type;
    }

    const auto duzaruz = std::find_if(world.npcs.begin(), world.npcs.end(), [](const auto& npc) { return npc.number == 6; });
    ASSERT_NE(duzaruz, world.npcs.end());
    EXPECT_EQ(duzaruz->map, 14);
    // The tag 0 and the demand for a solid item keep other copies of these types, tagged or
    // passable, from being taken for the artefacts.
    for (int artefact : {1646, 3128, 1678})
        EXPECT_TRUE(within(find(artefact, 0, true), duzaruz->x, duzaruz->y, 400)) << artefact;
    EXPECT_TRUE(within(find(1134, 54046), duzaruz->x, duzaruz->y, 400));
}

// npc.flx holds the listed characters; each body lies in the NPC item store (map 0) holding what
// the character wears and carries, and the born-hostile creature stands within sight of the start.
TEST_F(SampleWorldTest, CharactersHaveTheirRecordsAndTheirBodiesInTheNpcItemStore)
{
    // Here the builder's output is followed from the records in npc.flx to the items on map 0. A
    // record refers to its body and its equipment by offsets into that map's full pool, so both
    // files must come from the same build.
    ASSERT_EQ(runBuilder(quoted(SAMPLE_WORLD_SOURCE) + " " + quoted(game.path())), 0);
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    ASSERT_TRUE(Type::init(game.file("static/types.dat")));
    FlexFile archive;
    ASSERT_TRUE(archive.open(game.file("RUNTIME/npc.flx").c_str(), win::GENERIC_READ, -1, 1));
    EXPECT_EQ(archive.getEntryCount(), NPCRecord::storedCount);
    std::vector<NPCRecord> records(NPCRecord::storedCount);
    // All records are read at once as a single block from entry 0, straight into the vector. This
    // needs NPCRecord to have the same layout in memory as in the file, and it puts each record at
    // the index of its NPC number.
    ASSERT_EQ(archive.readEntry(0, records.data(), -1, 0), NPCRecord::storedCount * NPCRecord::recordSize);
    archive.close();
    // Bodies are looked up on map 0 whichever map a character stands on; the map number in the
    // record tells where that is.
    GameMap map0(0, GameMapContext{game.path()});
    ASSERT_TRUE(map0.load());
    MapItemStore store(map0);
    ASSERT_TRUE(store.loadPools());

    bool hostileInSight = false, templateWithInventory = false;
    int equipped = 0, inUse = 0, triggered = 0, riding = 0;
    // A body offset of 0 marks a record without a body, so this counts the records that have one.
    for (const NPCRecord& record : records)
        inUse += record.bodyItemOffset != 0 ? 1 : 0;
    // The avatar's record has no body: the game makes its world item where it starts.
    const auto avatars = std::count_if(world.npcs.begin(), world.npcs.end(),
                                       [](const SampleNpcs::Npc& npc) { return npc.number == 0; });
    // The count is taken over all records, not just the listed ones, so a body given to a record
    // that the source does not mention is noticed too.
    EXPECT_EQ(inUse, static_cast<int>(world.npcs.size() - static_cast<std::size_t>(avatars)));
    for (const SampleNpcs::Npc& npc : world.npcs) {
        const NPCRecord& record = records[static_cast<std::size_t>(npc.number)];
        EXPECT_EQ(record.getName(), npc.name);
        EXPECT_EQ(record.mapNumber, npc.map);
        EXPECT_GT(record.maxHitPoints, 0);
        // The remaining checks follow the body offset, which the avatar does not have, so its
        // record is left after the general fields.
        if (npc.number == 0) {
            EXPECT_EQ(record.bodyItemOffset, 0u);
            continue;
        }
        const Item* body = store.full().itemAt(record.bodyItemOffset);
        ASSERT_NE(body, nullptr) << npc.name;
        EXPECT_EQ(body->type(), npc.number);
        // The body carries its trigger scripts as items do: 0 and 1 in property 62, 2 and 3 in 59.
        EXPECT_EQ(store.getProperty(body, 62), npc.triggers[0] | npc.triggers[1] << 16) << npc.name;
        EXPECT_EQ(store.getProperty(body, 59), npc.triggers[2] | npc.triggers[3] << 16) << npc.name;
        // A body standing on a moving support carries its ride link (property 79), which seats it there
        // in the game.
        EXPECT_EQ(store.getProperty(body, 79), npc.rideLink) << npc.name;
        riding += npc.rideLink != 0 ? 1 : 0;
        triggered += npc.triggers != std::array<int, 4>{} ? 1 : 0;
        for (const SampleNpcs::Equipped& worn : npc.equipment) {
            // The record keeps the offset of the worn item for each slot. The link is checked in
            // both directions: from the record to the item, and from the item's container offset
            // back to the body.
            const Item* item = store.full().itemAt(record.equipment[worn.slot]);
            ASSERT_NE(item, nullptr) << npc.name << " slot " << worn.slot;
            EXPECT_EQ(item->type(), worn.type);
            EXPECT_EQ(store.full().itemAt(item->containerOffset()), body) << npc.name << " wears it";
            EXPECT_EQ(store.getProperty(item, 116), 1);
            ++equipped;
        }
        // What it carries lies in its body, beside what it wears.
        std::multiset<int> inBody;
        // Walks the chain of contents as describe does, with the same limit of 100. Worn items are
        // in this chain too, so the search for carried types has to look among both.
        for (const Item* item = store.full().itemAt(static_cast<std::uint32_t>(store.getProperty(body, ItemProperty::firstContent)));
             item && inBody.size() < 100; item = store.full().itemAt(item->next()))
            inBody.insert(item->type());
        for (const SampleNpcs::Carried& carried : npc.carried)
            EXPECT_TRUE(inBody.count(carried.type)) << npc.name << " carries " << carried.type;
        // One such character is enough. It must be on map 14, where a new game starts, and closer
        // to the start point than its own sight range, so moving it or shortening its sight can
        // fail this check.
        if ((record.flags & NPCFlag::BornHostile) && record.creatureType >= 0 && npc.map == 14)
            hostileInSight = hostileInSight || std::hypot(npc.x - 6155.0, npc.y - 10125.0) < record.sightRange;
        if (record.flags & NPCFlag::Template) {
            // A template's inventory is kept as a separate item in the first sub-cell of map 0,
            // tagged with the template's NPC number. Types below 512 are passed over, which leaves
            // out bodies, whose type is an NPC number such as 68. The item must also hold
            // something.
            for (const Item* item = store.firstInSubCell(store.full(), 0, 0); item; item = store.full().itemAt(item->next()))
                templateWithInventory = templateWithInventory ||
                    (item->tag() == npc.number && item->type() >= 512 && store.getProperty(item, ItemProperty::firstContent) != 0);
        }
    }
    EXPECT_GE(equipped, 2);
    EXPECT_GE(triggered, 1);
    EXPECT_GE(riding, 1);
    EXPECT_TRUE(hostileInSight);
    EXPECT_TRUE(templateWithInventory);
    // The rider carrier makes its riders from NPC 15's record, a daemon its servants from 47's and a
    // creeper's gob its young creeper from 45's, a zombie its two halves from 204's and 205's, the
    // undead raising spell its skeleton from 203's or its zombie from 206's.
    EXPECT_EQ(records[15].getName(), "Ridge Rider");
    // Roles that the game makes by itself, and those whose record is shared by several items, must
    // be templates. The parser demands the same of the source, and this confirms that the flag
    // reaches the stored record.
    for (const SampleNpcs::Role& role : SampleNpcs::roles()) {
        if (role.madeByGame || role.sharedRecord) {
            EXPECT_NE(records[static_cast<std::size_t>(role.number)].flags & NPCFlag::Template, 0u) << role.name;
        }
    }
    // The parser insists on this pair of creature and movement type for the young creeper; here it
    // is confirmed in the built record.
    EXPECT_EQ(records[45].creatureType, 19);
    EXPECT_EQ(records[45].movementType, 28);
}

// Map 1 has a pond deep enough to swim in, away from the lake's creatures and the beasts.
TEST_F(SampleWorldTest, Map1HasADeepPondAwayFromTheLakeAndTheBeasts)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const auto map = std::find_if(world.maps.begin(), world.maps.end(), [](const auto& m) { return m.number == 1; });
    ASSERT_NE(map, world.maps.end());
    // The middle of the pond in world units: tile 44 is x 5632 and tile 58 is y 7424.
    const double pondX = 44 * 128.0, pondY = 58 * 128.0;
    // Requires more than 500 units of water at the middle, which says nothing about how deep the
    // pond is towards its edge.
    EXPECT_LT(map->heightAt(44, 58), map->waterHeight - 500);
    for (const SampleNpcs::Npc& npc : world.npcs) {
        if (npc.map == 1) {
            // Applies to each character on the map, not to swimmers alone, so a new one placed
            // within 1200 units of the middle fails the test.
            EXPECT_GT(std::hypot(npc.x - pondX, npc.y - pondY), 1200.0) << npc.name;
        }
    }
}

// Reads the built area table and looks for one anchored area with a marker item inside it, and for
// one spawning area. The two may be different areas, and it is enough that each kind occurs once.
TEST_F(SampleWorldTest, AreasHoldATriggerWithItsMarkerAndASpawningArea)
{
    ASSERT_EQ(runBuilder(quoted(SAMPLE_WORLD_SOURCE) + " " + quoted(game.path())), 0);
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    AreaTable table(game.file("static/areas.flx"));
    ASSERT_TRUE(table.isOpen());
    EXPECT_EQ(table.countAreas(), static_cast<int>(world.areas.size()));
    bool anchored = false;
    bool spawning = false;
    for (const SampleWorld::Area& source : world.areas) {
        const Area* area = table.area(source.number);
        ASSERT_NE(area, nullptr) << source.number;
        // Entry 0 (the blacksmith's smithy) loads and is tested like any other, though a record's
        // valid numbers start at 1.
        EXPECT_TRUE(area->isValid() || source.number == 0) << source.number;
        spawning = spawning || (area->flags & Area::FlagSpawning);
        if (!(area->flags & Area::FlagAnchored))
            continue;
        // Its marker: an item of a type based on the marker type, tagged with the area number, inside it.
        const SampleWorld::Map* map = nullptr;
        // Looks up the map by its number, as the position in the list need not agree with it. The
        // pointer keeps its value when the numbers differ, so it is null only if no map matches.
        for (const SampleWorld::Map& m : world.maps)
            map = m.number == source.map ? &m : map;
        ASSERT_NE(map, nullptr);
        for (const SampleWorld::PlacedItem& item : map->items) {
            const SampleWorld::ItemType* type = world.findType(item.type);
            // The base type is compared, so a marker may be of any type derived from it. AnyHeight
            // leaves z out of the containment test, so the marker may lie at any height within the
            // area.
            if (type && type->baseType == Area::MarkerBaseType && item.tag == source.number)
                anchored = anchored || area->contains(WorldPoint(item.x, item.y, Area::AnyHeight));
        }
    }
    EXPECT_TRUE(anchored);
    EXPECT_TRUE(spawning);
}

// The exit status tells the two failures apart: 2 for a wrong call, here with the output directory
// missing, and 1 for a source that cannot be read. The type file must not exist afterwards, so a
// failed run leaves no half-built world behind.
TEST_F(SampleWorldTest, BuilderRefusesBadArgumentsAndSources)
{
    EXPECT_EQ(runBuilder(quoted(game.path())), 2);
    EXPECT_EQ(runBuilder(quoted(game.file("missing.json")) + " " + quoted(game.path())), 1);
    EXPECT_FALSE(std::filesystem::exists(game.file("static/types.dat")));
}

// Each faulty source must be refused with a message that gives the path of the entry, such as
// maps[0].items[0].x, because the person editing the JSON has nothing else to find it by.
TEST_F(SampleWorldTest, ParseNamesTheOffendingEntry)
{
    // The types that both helpers share: 600 is a container and 610 is not, which lets a case
    // place contents rightly or wrongly.
    const std::string types = R"("types": [{"number": 600, "name": "Box", "container": true},
                                           {"number": 610, "name": "Jug"}])";
    // Puts a fragment inside a map that is valid otherwise, so the fragment is the sole cause of a
    // refusal. The map has 16 tiles of 128 units, so positions run from 0 to 2047.
    const auto source = [&](const std::string& map) {
        return "{" + types + R"(, "maps": [{"number": 3, "width": 16, "height": 16, "baseHeight": 100,
                 "waterHeight": 50, )" + map + "}]}";
    };
    // The same for characters. Map 0 is included because it stores their bodies, and map 3 is the
    // one the cases place them on.
    const auto npcSource = [&](const std::string& npc) {
        return "{" + types + R"(, "maps": [{"number": 0, "width": 16, "height": 16, "baseHeight": 0, "waterHeight": 0},
                 {"number": 3, "width": 16, "height": 16, "baseHeight": 100, "waterHeight": 50}], "npcs": [)" + npc + "]}";
    };
    // Pairs a source with a part of the message it must cause. Only a part is compared, so wording
    // after it may change freely.
    struct Case {
        std::string json;
        std::string message;
    };
    // Several values sit just past a limit. An x of 2048 is the first position beyond 16 tiles,
    // and a patch at x 15 with width 2 would need a seventeenth tile. The flags value 266496 is
    // 0x41100, which joins the permitted 0x40000 and 0x100 with 0x1000, a bit that is not
    // permitted. The cases with a number or role differ from an acceptable character in one
    // respect each where possible, since the parser reports a single error and an additional
    // mistake could hide the intended one.
    const std::vector<Case> cases = {
        {"{", "parse error"},
        {source(R"("items": [{"type": 777, "x": 1, "y": 1}])"), "maps[0].items[0].type: 777 is not a listed type"},
        {source(R"("items": [{"type": 610, "x": 1, "y": 1, "contents": [{"type": 610}]}])"),
         "maps[0].items[0].contents: type 610 is no container"},
        {source(R"("items": [{"type": 600, "x": 2048, "y": 1}])"), "maps[0].items[0].x: 2048 is outside"},
        {source(R"("items": [{"type": 600, "x": 5, "y": 1, "contents": [{"kind": 610}]}])"),
         "maps[0].items[0].contents[0]: lacks \"type\""},
        {R"({"types": [{"number": 1, "name": "Ab"}, {"number": 1, "name": "Cd"}], "maps": []})",
         "types[1]: type 1 is listed twice"},
        {R"({"types": [], "maps": [{"number": 1, "width": 24, "height": 16, "baseHeight": 0, "waterHeight": 0}]})",
         "maps[0]: width and height must be powers of two"},
        {R"({"types": [{"number": 8191, "name": "Ab"}], "maps": []})", "types[0].number: 8191 is outside"},
        {source(R"("items": [{"type": 600, "x": 5, "y": 1, "triggers": [1, 2, 3, 4, 5]}])"),
         "maps[0].items[0].triggers: names more than four scripts"},
        {source(R"("items": [{"type": 600, "x": 5, "y": 1, "triggers": [0, 3]}])"),
         "maps[0].items[0].tag: is 0, so the item's trigger scripts never run"},
        {R"({"types": [], "maps": [], "triggerScripts": [{"id": 1, "commands": [[13, 0, 0]]}]})",
         "triggerScripts[0].commands[0]: is not [opcode, tag class, type, operand]"},
        {R"({"types": [], "maps": [], "triggerScripts": [{"id": 1, "commands": [[13, 40, 0, 0]]}]})",
         "triggerScripts[0].commands[0]: holds a field outside its range"},
        {R"({"types": [], "maps": [], "triggerScripts": [{"id": 2, "commands": []}, {"id": 2, "commands": []}]})",
         "triggerScripts[1]: script 2 is listed twice"},
        {source(R"("items": [{"type": 600, "x": 5, "y": 1, "flags": 2}])"),
         "maps[0].items[0].flags: may hold only the bits 0x100 (dying), 0x4000 to 0x20000"},
        {source(R"("items": [{"type": 600, "x": 5, "y": 1, "flags": 266496}])"),
         "maps[0].items[0].flags: may hold only the bits"},
        {source(R"("items": [{"type": 600, "x": 5, "y": 1, "flags": -1}])"), "maps[0].items[0].flags: -1 is outside"},
        {npcSource(R"({"number": 9, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8})"),
         "npcs[0].number: 9 has a meaning of its own"},
        {R"({"types": [], "maps": [{"number": 1, "width": 16, "height": 16, "baseHeight": 0, "waterHeight": 0,
               "texturePatches": [{"x": 15, "y": 0, "width": 2, "height": 1, "index": 9}]}]})",
         "maps[0].texturePatches[0].width: 2 is outside"},
        {npcSource(R"({"number": 9, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8, "role": "wizard eye"})"),
         "npcs[0].role: the wizard eye is NPC 234"},
        {npcSource(R"({"number": 15, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8})"),
         "npcs[0].number: 15 has a meaning of its own"},
        {npcSource(R"({"number": 9, "name": "Ab", "role": "rider", "map": 3, "x": 1, "y": 1, "movementType": 8})"),
         "npcs[0].role: the rider is NPC 15"},
        {npcSource(R"({"number": 15, "name": "Ab", "role": "driver", "map": 3, "x": 1, "y": 1, "movementType": 8})"),
         "npcs[0].role: is not a role"},
        {npcSource(R"({"number": 15, "name": "Ab", "role": "rider", "map": 3, "x": 1, "y": 1, "movementType": 8})"),
         "npcs[0].flags: the rider is made by the game"},
        {npcSource(R"({"number": 205, "name": "Ab", "role": "zombie torso", "map": 3, "x": 1, "y": 1, "movementType": 8,
                       "flags": ["Template"]})"),
         "npcs[0].role: the zombie torso is NPC 204"},
        {npcSource(R"({"number": 204, "name": "Ab", "role": "zombie torso", "map": 3, "x": 1, "y": 1, "movementType": 8})"),
         "npcs[0].flags: the zombie torso is made by the game"},
        {npcSource(R"({"number": 303, "name": "Ab", "role": "peasant woman", "map": 3, "x": 1, "y": 1, "movementType": 8})"),
         "npcs[0].flags: the peasant woman stands for the items of its kind"},
        {npcSource(R"({"number": 68, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8})"),
         "npcs[0].number: 68 has a meaning of its own"},
        {npcSource(R"({"number": 66, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8})"),
         "npcs[0].number: 66 has a meaning of its own in the game (ghost 1)"},
        {npcSource(R"({"number": 327, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8})"),
         "npcs[0].number: 327 has a meaning of its own in the game (never rallies, no riding)"},
        {npcSource(R"({"number": 47, "name": "Ab", "role": "servant", "map": 3, "x": 1, "y": 1, "movementType": 12})"),
         "npcs[0].flags: the servant is made by the game"},
        {npcSource(R"({"number": 45, "name": "Ab", "role": "young creeper", "map": 3, "x": 1, "y": 1,
                       "creatureType": 19, "movementType": 8, "flags": ["Template"]})"),
         "npcs[0]: the young creeper is creature type 19 on movement type 28"},
        {npcSource(R"({"number": 0, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8,
                       "equipment": [{"slot": 7, "type": 610}]})"),
         "npcs[0].equipment[0].slot: 7 is outside 0..6"},
        {npcSource(R"({"number": 0, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8, "flags": ["Sleepy"]})"),
         "npcs[0].flags: \"Sleepy\" is not a known flag"},
        {npcSource(R"({"number": 0, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8, "nearTrigger": 300})"),
         "npcs[0]: an approach watch needs both nearTrigger and farTrigger"},
        {npcSource(R"({"number": 300, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8,
                       "triggers": [1, 2, 3, 4, 5]})"),
         "npcs[0].triggers: is not a list of at most four script ids"},
        {npcSource(R"({"number": 0, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8,
                       "triggers": [0, 70000]})"),
         "npcs[0].triggers: holds a script id outside 0..65535"},
        {npcSource(R"({"number": 0, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8, "nearTrigger": 600,
                       "farTrigger": 500})"),
         "npcs[0]: an approach watch needs both nearTrigger and farTrigger"},
        {npcSource(R"({"number": 0, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8,
                       "inventoryTemplate": {"type": 600, "contents": []}})"),
         "npcs[0].inventoryTemplate: only a Template NPC has one"},
        {npcSource(R"({"number": 50, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8, "triggers": [0, 7]})"),
         "npcs[0].triggers: 7 is not a listed trigger script"},
        {npcSource(R"({"number": 0, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8, "triggers": [0]})"),
         "npcs[0]: the avatar has no body item here (the game makes it), so nothing to wear, carry or trigger"},
        {npcSource(R"({"number": 50, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8, "triggers": [0, -5]})"),
         "npcs[0].triggers: holds a script id outside 0..65535"},
        {npcSource(R"({"number": 50, "name": "Ab", "map": 3, "x": 1, "y": 1, "movementType": 8,
                       "rides": {"baseType": 600, "tag": 7}})"),
         "npcs[0].rides: no item of base type 600 with tag 7 lies within reach on map 3"},
        {source(R"("spaces": [{"index": 4, "lo": [0, 0, 0], "hi": [10, 0, 10]}])"),
         "maps[0].spaces[0]: lo must lie below hi"},
        {source(R"("spaces": [{"index": 4, "lo": [0, 0, 0], "hi": [9, 9, 9], "portals": [{"plane": 0,
                 "corners": [[0, 0, 0], [0, 1, 0], [0, 1, 1]]}]}])"),
         "maps[0].spaces[0].portals[0].corners: needs four corners"},
    };
    for (const Case& c : cases) {
        SampleWorld world;
        std::string error;
        EXPECT_FALSE(world.parse(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
        // A refused source must leave the world empty, so a caller never goes on with the entries
        // that were read before the error.
        EXPECT_TRUE(world.types.empty() && world.maps.empty());
    }

    SampleWorld world;
    std::string error;
    // A correct source through the same helper has to parse, which shows that the refusals above
    // come from the fragments and not from the surrounding text.
    ASSERT_TRUE(world.parse(source(R"("items": [{"type": 600, "x": 300, "y": 200, "contents": [{"type": 610}]}])"), error))
        << error;
    ASSERT_EQ(world.maps[0].items.size(), 1u);
    EXPECT_EQ(world.maps[0].items[0].z, 100) << "an item without z stands on the ground";
    EXPECT_EQ(world.maps[0].items[0].contents.size(), 1u);
    // The count is the highest type number plus one, 610 + 1, and not the two types listed,
    // because types are looked up by number and the gaps count too.
    EXPECT_EQ(world.typeCount(), 611);
}

} // namespace sampleworldtest
