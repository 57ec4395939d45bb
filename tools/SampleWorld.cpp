/*
 * Reads a JSON world description into item types, maps with their items and spaces, trigger
 * scripts, areas, NPCs and schedules, checking ranges and cross-references on the way.
 * SampleWorld::parse drives the readers in a fixed order, because later parts look up earlier
 * ones: items need the types, areas need maps and types, and the NPC reader receives the world
 * filled so far. Each reader carries a path such as "maps[0].items[3]" so that a failure names the
 * offending entry. Failures travel as exceptions to parse, which then empties the lists. The Map
 * methods compute ground height and texture from the stored description, and readItems already
 * uses the height while a map is being read.
 */
#include "tools/SampleWorld.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tools/JsonSource.h"

namespace sampleworld {

constexpr int maxHeight = 16380;
// Item and area coordinates count these units, while hills, patches and map sizes count tiles. A
// map 16 tiles wide thus takes x from 0 to 2047.
constexpr int tileUnits = 128;
constexpr int highestType = 8190; // 8191 marks freed records
// The flag bits an item entry may set: dying (0x100), the behaviour bits its usecode reads
// (0x4000 to 0x20000) and dormant (0x40000); dying and dormant together keep an item out of sight and
// out of searches until something restores it. Solid and hidden have their own keys; the game
// sets the rest.
constexpr int storedFlags = 0x100 | 0x3C000 | 0x40000;
// One more than the highest space index; readSpaces accepts 1 to 8191.
constexpr int spaceSlots = 8192;

using namespace jsonsource;

// Takes whole and fractional numbers alike, with both bounds included.
double number(const Json& object, const char* key, const std::string& where, double low, double high)
{
    const Json& value = field(object, key, where);
    if (!value.is_number())
        fail(where + "." + key, "is not a number");
    const double n = value.get<double>();
    // Written as a negated "inside" test so that a value which compares false with everything, a
    // NaN, would be refused too.
    if (!(n >= low && n <= high))
        fail(where + "." + key, "is outside " + std::to_string(low) + ".." + std::to_string(high));
    return n;
}

// The result refers into the parsed document and must not outlive it.
const Json& array(const Json& object, const char* key, const std::string& where)
{
    const Json& value = field(object, key, where);
    if (!value.is_array())
        fail(where + "." + key, "is not a list");
    return value;
}

// A power of two has a single bit set, which n - 1 clears: 16 & 15 is 0, but 24 & 23 is 16. The
// first test keeps out 0, which would pass the second.
bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

SampleWorld::ItemType readType(const Json& entry, const std::string& where)
{
    SampleWorld::ItemType type;
    type.number = integer(entry, "number", where, 0, highestType);
    const Json& name = field(entry, "name", where);
    if (!name.is_string() || name.get<std::string>().size() < 2)
        fail(where + ".name", "is not a text of two characters or more");
    type.name = name.get<std::string>();
    // A type without baseType is its own base. A given base is checked for range only, not looked
    // up among the listed types.
    type.baseType = optionalInteger(entry, "baseType", where, 0, highestType, type.number);
    type.appearance = optionalInteger(entry, "appearance", where, 0, 65535, 0);
    type.gumpShape = optionalInteger(entry, "gumpShape", where, -32768, 32767, 7041);
    if (entry.contains("container")) {
        if (!entry["container"].is_boolean())
            fail(where + ".container", "is not true or false");
        type.container = entry["container"].get<bool>();
    }
    type.weight = optionalInteger(entry, "weight", where, 0, 255, 0);
    type.volume = optionalInteger(entry, "volume", where, 0, 255, 0);
    type.hitPoints = optionalInteger(entry, "hitPoints", where, 0, 255, 0);
    type.journalNote = optionalInteger(entry, "journalNote", where, -1, 65535, -1);
    return type;
}

} // namespace sampleworld

// Takes tile coordinates, fractions included, and adds the base height, a wave of at most ripple
// up or down, and each hill in reach. Overlapping hills add up, and a hill with negative height
// digs a hollow.
int SampleWorld::Map::heightAt(double tx, double ty) const
{
    double h = baseHeight;
    h += ripple * std::sin(tx * 0.45) * std::cos(ty * 0.35);
    for (const Hill& hill : hills) {
        const double d = std::hypot(tx - hill.x, ty - hill.y);
        // The cosine falls smoothly from the full height at the centre to 0 at the rim, so no step
        // shows there. A hill of height 100 and radius 10 adds 100 at distance 0, 50 at distance 5
        // and nothing from 10 on.
        if (d < hill.radius)
            h += hill.height * (0.5 + 0.5 * std::cos(std::numbers::pi * d / hill.radius));
    }
    // The fraction is cut off first, then the result is held within 0 and maxHeight, however far
    // the hills push it.
    return std::clamp(static_cast<int>(h), 0, sampleworld::maxHeight);
}

// Patches win over height bands, and the first matching patch in source order wins over later
// ones. The far edges are exclusive: x 4 with width 3 covers tiles 4, 5 and 6.
int SampleWorld::Map::textureOf(int tx, int ty, int cornerHeight) const
{
    for (const TexturePatch& patch : texturePatches)
        if (tx >= patch.x && ty >= patch.y && tx < patch.x + patch.width && ty < patch.y + patch.height)
            return patch.index;
    return textureAt(cornerHeight);
}

// The first band whose limit lies above the height is taken, so bands have to be listed from low
// to high. With limits 100 and 200, height 99 takes the first band and 100 the second; 250 falls
// through to the last one. Without bands the index is 0.
int SampleWorld::Map::textureAt(int cornerHeight) const
{
    for (const TextureBand& band : textureBands) {
        if (cornerHeight < band.below)
            return band.index;
    }
    return textureBands.empty() ? 0 : textureBands.back().index;
}

// One more than the highest number in use, but no less than npcBodyTypes, because those numbers
// count even when unlisted. With 512 body types and a highest listed type of 600 the result is
// 601.
int SampleWorld::typeCount() const
{
    int count = npcBodyTypes;
    for (const ItemType& type : types)
        count = std::max(count, type.number + 1);
    return count;
}

// The pointer leads into types and becomes invalid when that list grows or parse runs again.
// readItems may hold it because the types are complete before the first map is read.
const SampleWorld::ItemType* SampleWorld::findType(int number) const
{
    for (const ItemType& type : types) {
        if (type.number == number)
            return &type;
    }
    return nullptr;
}

// Null when no map has the number. The pointer leads into maps, so another parse invalidates it.
const SampleWorld::Map* SampleWorld::findMap(int number) const
{
    for (const Map& map : maps) {
        if (map.number == number)
            return &map;
    }
    return nullptr;
}

namespace sampleworld {

// Calls itself for the contents of containers, with contained set. For such inner items the keys
// for position, triggers, flags, solid, hidden and properties are not looked at. The map passed in
// must already have its size, base height, ripple and hills, since positions and default heights
// depend on them.
void readItems(const SampleWorld& world, const SampleWorld::Map& map, const Json& list, const std::string& where,
               bool contained, std::vector<SampleWorld::PlacedItem>& out)
{
    for (std::size_t n = 0; n < list.size(); ++n) {
        const Json& entry = list[n];
        const std::string at = where + "[" + std::to_string(n) + "]";
        SampleWorld::PlacedItem item;
        item.type = integer(entry, "type", at, 0, highestType);
        const SampleWorld::ItemType* type = world.findType(item.type);
        // Numbers below npcBodyTypes are accepted without a listed type, so type can be null from
        // here on.
        if (!type && item.type >= world.npcBodyTypes)
            fail(at + ".type", std::to_string(item.type) + " is not a listed type");
        if (!contained) {
            item.x = integer(entry, "x", at, 0, map.width * tileUnits - 1);
            item.y = integer(entry, "y", at, 0, map.height * tileUnits - 1);
            // The division is done in double to keep the place within the tile: x 192 is 1.5
            // tiles. An item without z is put on the ground at that spot.
            const int ground = map.heightAt(item.x / double(tileUnits), item.y / double(tileUnits));
            item.z = optionalInteger(entry, "z", at, -32768, 32767, ground);
        }
        // Read before the triggers, because their check depends on the tag.
        item.tag = optionalInteger(entry, "tag", at, 0, 65535, 0);
        if (!contained) {
            if (entry.contains("triggers")) {
                item.triggers = triggerIds(entry, at);
                // The trigger system runs no script for an item (not an NPC) whose tag is 0.
                if (item.tag == 0 && item.type >= world.npcBodyTypes &&
                    item.triggers != std::array<int, 4>{})
                    fail(at + ".tag", "is 0, so the item's trigger scripts never run");
            }
        }
        if (!contained) {
            const int flags = optionalInteger(entry, "flags", at, 0, INT32_MAX, 0);
            // Any bit outside storedFlags is refused: 0x4100 passes, 0x4101 does not.
            if (flags & ~storedFlags)
                fail(at + ".flags", "may hold only the bits 0x100 (dying), 0x4000 to 0x20000 (behaviour) and "
                                    "0x40000 (dormant); solid and hidden have their own keys, the game sets the rest");
            item.flags = static_cast<std::uint32_t>(flags);
            if (entry.contains("solid")) {
                if (!entry["solid"].is_boolean())
                    fail(at + ".solid", "is not true or false");
                item.solid = entry["solid"].get<bool>();
            }
            if (entry.contains("hidden")) {
                if (!entry["hidden"].is_boolean())
                    fail(at + ".hidden", "is not true or false");
                item.hidden = entry["hidden"].get<bool>();
            }
            if (entry.contains("properties")) {
                const Json& properties = entry["properties"];
                if (!properties.is_object())
                    fail(at + ".properties", "is not an object of property numbers and values");
                for (const auto& [name, value] : properties.items()) {
                    int number = -1;
                    // JSON object keys are texts, so the number is parsed here. The end position
                    // must match the end of the name, otherwise "12a" would pass as 12; an empty
                    // name fails with an error code.
                    const auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), number);
                    if (failure != std::errc() || end != name.data() + name.size() || number < 0 || number > 255)
                        fail(at + ".properties", "names a property \"" + name + "\" that is no number 0..255");
                    // Compared as 64-bit before the cast below, so 2147483648 is refused instead
                    // of turning negative.
                    if (!value.is_number_integer() || value.get<std::int64_t>() < INT32_MIN ||
                        value.get<std::int64_t>() > INT32_MAX)
                        fail(at + ".properties." + name, "is no 32-bit whole number");
                    item.properties.emplace_back(number, static_cast<std::int32_t>(value.get<std::int64_t>()));
                }
            }
        }
        if (entry.contains("contents")) {
            // Covers two cases: a body type that has no listed type, and a listed type that is not
            // marked as a container.
            if (!type || !type->container)
                fail(at + ".contents", "type " + std::to_string(item.type) + " is no container");
            // The nested call fills item.contents before the item is moved into out, and the
            // longer path keeps messages exact at any depth.
            readItems(world, map, array(entry, "contents", at), at + ".contents", true, item.contents);
        }
        out.push_back(std::move(item));
    }
}

// Accepts exactly three whole numbers from -1000000 to 1000000. They are not compared with the
// map's size, so a point may lie outside it.
std::array<int, 3> readPoint(const Json& entry, const std::string& where)
{
    if (!entry.is_array() || entry.size() != 3)
        fail(where, "is not [x, y, z]");
    std::array<int, 3> p{};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!entry[i].is_number_integer() || entry[i].get<int>() < -1000000 || entry[i].get<int>() > 1000000)
            fail(where, "holds a coordinate that is no whole number in range");
        p[i] = entry[i].get<int>();
    }
    return p;
}

// Reads the boxes with their portals. Indexes must be unique within one map's list; index 0 is not
// accepted.
void readSpaces(const Json& list, const std::string& where, std::vector<SampleWorld::Space>& out)
{
    std::set<int> indexes;
    for (std::size_t n = 0; n < list.size(); ++n) {
        const std::string at = where + "[" + std::to_string(n) + "]";
        SampleWorld::Space space;
        space.index = integer(list[n], "index", at, 1, spaceSlots - 1);
        if (!indexes.insert(space.index).second)
            fail(at, "space " + std::to_string(space.index) + " is listed twice");
        if (!list[n].contains("lo") || !list[n].contains("hi"))
            fail(at, "needs lo and hi");
        space.lo = readPoint(list[n]["lo"], at + ".lo");
        space.hi = readPoint(list[n]["hi"], at + ".hi");
        // Equal values fail as well, so a stored space has some extent on each axis.
        for (std::size_t i = 0; i < 3; ++i)
            if (space.lo[i] >= space.hi[i])
                fail(at, "lo must lie below hi on every axis");
        if (list[n].contains("closed")) {
            if (!list[n]["closed"].is_boolean())
                fail(at + ".closed", "is not true or false");
            space.closed = list[n]["closed"].get<bool>();
        }
        if (list[n].contains("portals")) {
            const Json& portals = array(list[n], "portals", at);
            for (std::size_t p = 0; p < portals.size(); ++p) {
                const std::string pat = at + ".portals[" + std::to_string(p) + "]";
                SampleWorld::Portal portal;
                portal.plane = integer(portals[p], "plane", pat, 0, 5);
                // Without leadsTo the portal holds -1. The target is not looked up here, so it may
                // be a space that stands further down the list.
                portal.leadsTo = optionalInteger(portals[p], "leadsTo", pat, -1, spaceSlots - 1, -1);
                const Json& corners = array(portals[p], "corners", pat);
                if (corners.size() != 4)
                    fail(pat + ".corners", "needs four corners");
                for (std::size_t c = 0; c < 4; ++c)
                    portal.corners[c] = readPoint(corners[c], pat + ".corners");
                space.portals.push_back(portal);
            }
        }
        out.push_back(std::move(space));
    }
}

// The order of the steps matters: sizes come first because patches and items are checked against
// them, and the terrain comes before the items because heightAt supplies their default z. A label
// that is not a text is passed over without an error.
SampleWorld::Map readMap(const SampleWorld& world, const Json& entry, const std::string& where)
{
    SampleWorld::Map map;
    map.number = integer(entry, "number", where, 0, 255);
    if (entry.contains("label") && entry["label"].is_string())
        map.label = entry["label"].get<std::string>();
    map.width = integer(entry, "width", where, 16, 1024);
    map.height = integer(entry, "height", where, 16, 1024);
    // Together with the limits above this leaves 16, 32, 64, 128, 256, 512 and 1024. The two sides
    // may differ.
    if (!isPowerOfTwo(map.width) || !isPowerOfTwo(map.height))
        fail(where, "width and height must be powers of two");
    map.baseHeight = integer(entry, "baseHeight", where, 0, maxHeight);
    map.waterHeight = integer(entry, "waterHeight", where, 0, maxHeight);
    map.waveAmplitude = entry.contains("waveAmplitude") ? number(entry, "waveAmplitude", where, 0, 1000) : 6.5;
    map.ripple = optionalInteger(entry, "ripple", where, 0, maxHeight, 0);

    if (entry.contains("hills")) {
        const Json& hills = array(entry, "hills", where);
        for (std::size_t n = 0; n < hills.size(); ++n) {
            const std::string at = where + ".hills[" + std::to_string(n) + "]";
            SampleWorld::Hill hill;
            // A centre may lie outside the map, so that only a slope reaches in. The smallest
            // radius of 0.5 keeps heightAt from dividing by zero.
            hill.x = number(hills[n], "x", at, -1e6, 1e6);
            hill.y = number(hills[n], "y", at, -1e6, 1e6);
            hill.radius = number(hills[n], "radius", at, 0.5, 1e6);
            hill.height = number(hills[n], "height", at, -maxHeight, maxHeight);
            map.hills.push_back(hill);
        }
    }
    if (entry.contains("textureBands")) {
        const Json& bands = array(entry, "textureBands", where);
        for (std::size_t n = 0; n < bands.size(); ++n) {
            const std::string at = where + ".textureBands[" + std::to_string(n) + "]";
            SampleWorld::TextureBand band;
            // A band without a limit gets one above the greatest height and so catches whatever
            // earlier bands left over; bands after it are not reached.
            band.below = optionalInteger(bands[n], "below", at, 0, maxHeight + 1, maxHeight + 1);
            band.index = integer(bands[n], "index", at, 0, 1023);
            map.textureBands.push_back(band);
        }
    }
    if (entry.contains("texturePatches")) {
        const Json& patches = array(entry, "texturePatches", where);
        for (std::size_t n = 0; n < patches.size(); ++n) {
            const std::string at = where + ".texturePatches[" + std::to_string(n) + "]";
            SampleWorld::TexturePatch patch;
            patch.x = integer(patches[n], "x", at, 0, map.width - 1);
            patch.y = integer(patches[n], "y", at, 0, map.height - 1);
            // The limit shrinks with the position so that the patch ends inside the map: at x 60
            // on a map of 64 tiles the width is at most 4.
            patch.width = integer(patches[n], "width", at, 1, map.width - patch.x);
            patch.height = integer(patches[n], "height", at, 1, map.height - patch.y);
            patch.index = integer(patches[n], "index", at, 0, 1023);
            map.texturePatches.push_back(patch);
        }
    }
    // Left until the terrain is known, since readItems calls heightAt on this half-built map.
    if (entry.contains("items"))
        readItems(world, map, array(entry, "items", where), where + ".items", false, map.items);
    if (entry.contains("spaces"))
        readSpaces(array(entry, "spaces", where), where + ".spaces", map.spaces);
    return map;
}

// Each command is a list of four numbers, kept in source order as a plain array. Script ids must
// be unique; a note that is not a text is skipped.
std::vector<SampleWorld::TriggerScript> readScripts(const Json& list)
{
    std::vector<SampleWorld::TriggerScript> scripts;
    std::set<int> ids;
    for (std::size_t n = 0; n < list.size(); ++n) {
        const std::string at = "triggerScripts[" + std::to_string(n) + "]";
        SampleWorld::TriggerScript script;
        script.id = integer(list[n], "id", at, 1, 9999);
        if (!ids.insert(script.id).second)
            fail(at, "script " + std::to_string(script.id) + " is listed twice");
        if (list[n].contains("note") && list[n]["note"].is_string())
            script.note = list[n]["note"].get<std::string>();
        const Json& commands = array(list[n], "commands", at);
        if (commands.size() > 84)
            fail(at + ".commands", "holds more than 84 commands");
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const Json& command = commands[c];
            // Upper limits in the order opcode, tag class, type, operand. They are the largest
            // values of 8, 5, 13 and 16 bits.
            static constexpr int limits[4] = {255, 31, 8191, 65535};
            if (!command.is_array() || command.size() != 4)
                fail(at + ".commands[" + std::to_string(c) + "]", "is not [opcode, tag class, type, operand]");
            std::array<int, 4> fields{};
            for (int f = 0; f < 4; ++f) {
                const Json& value = command[static_cast<std::size_t>(f)];
                if (!value.is_number_integer() || value.get<int>() < 0 || value.get<int>() > limits[f])
                    fail(at + ".commands[" + std::to_string(c) + "]", "holds a field outside its range");
                fields[static_cast<std::size_t>(f)] = value.get<int>();
            }
            script.commands.push_back(fields);
        }
        scripts.push_back(std::move(script));
    }
    return scripts;
}

// Needs world.maps and world.types to be filled already: the area's map must exist, and its size
// bounds the boxes.
SampleWorld::Area readArea(const SampleWorld& world, const Json& entry, const std::string& where)
{
    SampleWorld::Area area;
    area.number = integer(entry, "number", where, 0, 4095);
    area.map = integer(entry, "map", where, 0, 255);
    const auto map = std::find_if(world.maps.begin(), world.maps.end(),
                                  [&](const SampleWorld::Map& m) { return m.number == area.map; });
    if (map == world.maps.end())
        fail(where + ".map", std::to_string(area.map) + " is not a listed map");
    if (entry.contains("anchored")) {
        if (!entry["anchored"].is_boolean())
            fail(where + ".anchored", "is not true or false");
        area.anchored = entry["anchored"].get<bool>();
    }
    area.chance = optionalInteger(entry, "chance", where, 0, 100, 0);
    if (entry.contains("spawns")) {
        const Json& spawns = array(entry, "spawns", where);
        if (spawns.size() > 12)
            fail(where + ".spawns", "holds more than 12 types");
        for (std::size_t n = 0; n < spawns.size(); ++n) {
            const std::string at = where + ".spawns[" + std::to_string(n) + "]";
            SampleWorld::SpawnChoice choice;
            choice.type = integer(spawns[n], "type", at, 0, highestType);
            // Stricter than for placed items: a spawn type must be listed even when its number
            // lies below npcBodyTypes.
            if (!world.findType(choice.type))
                fail(at + ".type", std::to_string(choice.type) + " is not a listed type");
            choice.weight = integer(spawns[n], "weight", at, 1, 65535);
            area.spawns.push_back(choice);
        }
    }
    const Json& boxes = array(entry, "boxes", where);
    if (boxes.empty() || boxes.size() > 8)
        fail(where + ".boxes", "must hold 1 to 8 boxes");
    // Boxes use item units, so a map 64 tiles wide allows x from 0 to 8191. The iterator from the
    // search above supplies the size.
    const int width = map->width * tileUnits, height = map->height * tileUnits;
    for (std::size_t n = 0; n < boxes.size(); ++n) {
        const std::string at = where + ".boxes[" + std::to_string(n) + "]";
        SampleWorld::AreaBox box;
        box.x0 = integer(boxes[n], "x0", at, 0, width - 1);
        box.y0 = integer(boxes[n], "y0", at, 0, height - 1);
        box.x1 = integer(boxes[n], "x1", at, 0, width - 1);
        box.y1 = integer(boxes[n], "y1", at, 0, height - 1);
        box.z0 = optionalInteger(boxes[n], "z0", at, -32768, 32767, 0);
        box.z1 = optionalInteger(boxes[n], "z1", at, -32768, 32767, 0);
        area.boxes.push_back(box);
    }
    return area;
}

} // namespace sampleworld

// Replaces the whole world. The lists are emptied up front so that a second call starts afresh,
// while schedules is either assigned at the end or reset on failure.
bool SampleWorld::parse(std::string_view json, std::string& error)
{
    types.clear();
    maps.clear();
    triggerScripts.clear();
    areas.clear();
    npcs.clear();
    try {
        const jsonsource::Json root = jsonsource::Json::parse(json);
        // Read before the maps, as readItems uses it to decide which item types may go unlisted.
        // It keeps its new value even if a later part fails.
        npcBodyTypes = jsonsource::optionalInteger(root, "npcBodyTypes", "world", 0, sampleworld::highestType + 1, 512);
        const jsonsource::Json& typeList = sampleworld::array(root, "types", "world");
        std::set<int> numbers;
        for (std::size_t n = 0; n < typeList.size(); ++n) {
            const std::string at = "types[" + std::to_string(n) + "]";
            types.push_back(sampleworld::readType(typeList[n], at));
            // The entry is already in the list when a duplicate is found; the handler below
            // empties the list, so it does not stay.
            if (!numbers.insert(types.back().number).second)
                jsonsource::fail(at, "type " + std::to_string(types.back().number) + " is listed twice");
        }
        const jsonsource::Json& mapList = sampleworld::array(root, "maps", "world");
        std::set<int> mapNumbers;
        for (std::size_t n = 0; n < mapList.size(); ++n) {
            const std::string at = "maps[" + std::to_string(n) + "]";
            // The map joins the list only after it was read completely, and the items in it can
            // rely on the finished type list.
            maps.push_back(sampleworld::readMap(*this, mapList[n], at));
            if (!mapNumbers.insert(maps.back().number).second)
                jsonsource::fail(at, "map " + std::to_string(maps.back().number) + " is listed twice");
        }
        if (root.contains("triggerScripts"))
            triggerScripts = sampleworld::readScripts(sampleworld::array(root, "triggerScripts", "world"));
        if (root.contains("areas")) {
            const jsonsource::Json& areaList = sampleworld::array(root, "areas", "world");
            std::set<int> areaNumbers;
            for (std::size_t n = 0; n < areaList.size(); ++n) {
                const std::string at = "areas[" + std::to_string(n) + "]";
                areas.push_back(sampleworld::readArea(*this, areaList[n], at));
                if (!areaNumbers.insert(areas.back().number).second)
                    jsonsource::fail(at, "area " + std::to_string(areas.back().number) + " is listed twice");
            }
        }
        // Comes after types, maps, scripts and areas, so the NPC reader can consult them through
        // the world it is given.
        if (root.contains("npcs"))
            npcs = SampleNpcs::read(*this, root["npcs"]);
        schedules = SampleSchedules::read(root);
    } catch (const std::exception& e) {
        // The message is taken from whichever check or JSON error ended the reading. The lists are
        // emptied so that a caller never sees a world read halfway.
        error = e.what();
        types.clear();
        maps.clear();
        triggerScripts.clear();
        areas.clear();
        npcs.clear();
        schedules = {};
        return false;
    }
    return true;
}

bool SampleWorld::parseFile(const std::string& path, std::string& error)
{
    std::string text;
    if (!jsonsource::readSource(path, text, error))
        return false;
    if (!parse(text, error)) {
        // Parse messages name only the entry, so the path is put in front. When readSource fails,
        // error is passed on as that call left it.
        error = path + ": " + error;
        return false;
    }
    return true;
}
