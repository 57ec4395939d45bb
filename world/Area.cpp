/*
 * Holds one area's geometry, spawn table and stored form. Point tests and distances work on the
 * first boxCount boxes, while the centre and size come from box 0 alone, so the order of the boxes
 * matters. Spawning draws a type by weight and places it in the overlap of a terrain cell and a
 * box. The marker search starts from the centre and size and walks the map's item store.
 */
#include "world/Area.h"

#include "core/Random.h"
#include "core/detail/LittleEndian.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Lowest byte first: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

} // namespace

bool Area::boxContains(const Box& box, const WorldPoint& p)
{
    // The corners may be stored in either order, so each axis is sorted before the test.
    if (p.x < std::min(box.a.x, box.b.x) || p.x > std::max(box.a.x, box.b.x))
        return false;
    if (p.y < std::min(box.a.y, box.b.y) || p.y > std::max(box.a.y, box.b.y))
        return false;
    if (p.z == AnyHeight)
        return true;
    const int low = std::min(box.a.z, box.b.z);
    const int high = std::max(box.a.z, box.b.z);
    // A nearly flat box stands for a column of any usual height: z 0 to 5 accepts a point at z
    // 900, while z 0 to 6 accepts only 0 to 6.
    if (high - low > 5)
        return p.z >= low && p.z <= high;
    return p.z >= -16383 && p.z <= 16383;
}

bool Area::contains(const WorldPoint& p) const
{
    for (int i = 0; i < boxCount && i < MaxBoxes; ++i) {
        if (boxContains(boxes[static_cast<std::size_t>(i)], p))
            return true;
    }
    return false;
}

double Area::distanceTo(const WorldPoint& p) const
{
    // Also the result for an area without boxes, which puts it behind every real distance.
    double best = 100000000.0;
    bool inside = false;
    for (int i = 0; i < boxCount && i < MaxBoxes; ++i) {
        const Box& box = boxes[static_cast<std::size_t>(i)];
        const double left = std::min(box.a.x, box.b.x), right = std::max(box.a.x, box.b.x);
        const double bottom = std::min(box.a.y, box.b.y), top = std::max(box.a.y, box.b.y);
        const double x = p.x, y = p.y;
        const double dx = x < left ? left - x : (x > right ? x - right : 0.0);
        const double dy = y < bottom ? bottom - y : (y > top ? y - top : 0.0);
        double d;
        // For a box of 0..100 by 0..50, the point (103, 54) is 3 and 4 outside and gets 5; the
        // point (30, 10) is inside and gets 10, its distance to the nearest edge.
        if (dx > 0.0 || dy > 0.0)
            d = std::sqrt(dx * dx + dy * dy);
        else
            d = std::min(std::min(x - left, right - x), std::min(y - bottom, top - y));
        best = std::min(best, d);
        // The sign comes from the full test with height, so a point above a tall box keeps a
        // positive distance although it lies within the rectangle.
        inside = inside || boxContains(box, p);
    }
    return inside ? -best : best;
}

WorldPoint Area::getCentre() const
{
    // No check for an empty area is made here; findMarker tests boxCount before it calls this. The
    // x and y sums are taken in 64 bits because two large coordinates could overflow 32.
    const Box& box = boxes[0];
    return WorldPoint(static_cast<std::int32_t>((std::int64_t{box.a.x} + box.b.x) / 2),
                      static_cast<std::int32_t>((std::int64_t{box.a.y} + box.b.y) / 2),
                      static_cast<std::int16_t>((box.a.z + box.b.z) / 2));
}

std::int32_t Area::getSize() const
{
    const Box& box = boxes[0];
    const std::int64_t w = std::llabs(std::int64_t{box.b.x} - box.a.x);
    const std::int64_t h = std::llabs(std::int64_t{box.b.y} - box.a.y);
    // Corners at opposite ends of the 32-bit range lie further apart than an int32 can hold, so
    // the result is capped.
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::max(w, h), INT32_MAX));
}

bool Area::isValid() const
{
    return number >= 1 && number <= MaxNumber && mapNumber >= 0 && boxCount >= 1 && boxCount <= MaxBoxes;
}

bool Area::addBox(const Box& box)
{
    if (boxCount >= MaxBoxes)
        return false;
    boxes[static_cast<std::size_t>(boxCount++)] = box;
    return true;
}

bool Area::removeBox(int index)
{
    if (index < 0 || index >= boxCount)
        return false;
    // Closes the gap and keeps the order. Removing index 0 makes the next box the one that
    // getCentre and getSize use.
    std::copy(boxes.begin() + index + 1, boxes.begin() + boxCount, boxes.begin() + index);
    --boxCount;
    return true;
}

void Area::clearSpawnTable()
{
    // The chance, spawnExtra and the spawning flag stay as they are, so a flagged area still
    // writes its spawn block, now with zero entries.
    spawnReserved[0] = spawnReserved[1] = 0;
    entryCount = 0;
    entries = {};
    totalWeight = 0;
}

int Area::typeForWeight(std::int32_t w) const
{
    std::int32_t sum = 0;
    for (int i = 0; i < entryCount && i < MaxSpawnEntries; ++i) {
        // With weights 10, 30 and 60, a draw of 9 picks the first entry, 10 to 39 the second and
        // 40 to 99 the third. An entry of weight 0 is never picked by a draw of 0 or more.
        sum += entries[static_cast<std::size_t>(i)].weight;
        if (sum > w)
            return entries[static_cast<std::size_t>(i)].type;
    }
    return -1;
}

std::size_t Area::serializedSize() const
{
    // Must agree with what serialize writes: a spawning area with two boxes takes 40 + 62 + 48 =
    // 150 bytes.
    return HeaderSize + ((flags & FlagSpawning) ? SpawnBlockSize : 0) + BoxSize * static_cast<std::size_t>(boxCount);
}

std::vector<std::uint8_t> Area::serialize() const
{
    std::vector<std::uint8_t> out;
    putU32(out, 1);
    putU32(out, static_cast<std::uint32_t>(number));
    for (std::int32_t v : anchor)
        putU32(out, static_cast<std::uint32_t>(v));
    putU32(out, static_cast<std::uint32_t>(flags));
    putU32(out, static_cast<std::uint32_t>(chance));
    if (flags & FlagSpawning) {
        putU32(out, static_cast<std::uint32_t>(spawnReserved[0]));
        putU32(out, static_cast<std::uint32_t>(entryCount));
        // All twelve slots are written whatever entryCount says, which keeps the block at 4 + 4 +
        // 48 + 4 + 2 = 62 bytes.
        for (const SpawnEntry& entry : entries) {
            putU16(out, entry.type);
            putU16(out, entry.weight);
        }
        putU32(out, static_cast<std::uint32_t>(spawnReserved[1]));
        putU16(out, spawnExtra);
    }
    putU32(out, static_cast<std::uint32_t>(totalWeight));
    putU32(out, static_cast<std::uint32_t>(mapNumber));
    putU32(out, static_cast<std::uint32_t>(boxCount));
    for (int i = 0; i < boxCount; ++i) {
        for (const WorldPoint* corner : {&boxes[static_cast<std::size_t>(i)].a, &boxes[static_cast<std::size_t>(i)].b}) {
            putU32(out, static_cast<std::uint32_t>(corner->x));
            putU32(out, static_cast<std::uint32_t>(corner->y));
            putU16(out, static_cast<std::uint16_t>(corner->z));
            // Pads the corner to 12 bytes.
            putU16(out, 0);
        }
    }
    return out;
}

bool Area::deserialize(const std::uint8_t* data, std::size_t size)
{
    using detail::loadI32;
    if (!data || size < HeaderSize || detail::loadU32(data) != 1)
        return false;
    // Everything is read into a separate record and copied over at the end, so a failure halfway
    // leaves this area untouched.
    Area read;
    read.number = loadI32(data + 4);
    for (int i = 0; i < 3; ++i)
        read.anchor[static_cast<std::size_t>(i)] = loadI32(data + 8 + 4 * i);
    read.flags = loadI32(data + 20);
    read.chance = loadI32(data + 24);
    std::size_t at = 28;
    if (read.flags & FlagSpawning) {
        // The first check covered only the 40-byte header; the spawn block needs its own before it
        // is read.
        if (size < HeaderSize + SpawnBlockSize)
            return false;
        read.spawnReserved[0] = loadI32(data + at);
        read.entryCount = loadI32(data + at + 4);
        if (read.entryCount < 0 || read.entryCount > MaxSpawnEntries)
            return false;
        for (int i = 0; i < MaxSpawnEntries; ++i) {
            read.entries[static_cast<std::size_t>(i)].type = detail::loadU16(data + at + 8 + 4 * i);
            read.entries[static_cast<std::size_t>(i)].weight = detail::loadU16(data + at + 10 + 4 * i);
        }
        read.spawnReserved[1] = loadI32(data + at + 56);
        read.spawnExtra = detail::loadU16(data + at + 60);
        at += SpawnBlockSize;
    }
    read.totalWeight = loadI32(data + at);
    read.mapNumber = loadI32(data + at + 4);
    // Read as unsigned, so a negative count turns into a huge one and fails the limit below.
    const std::uint32_t count = detail::loadU32(data + at + 8);
    at += 12;
    // The size checks above guarantee that at is no larger than size here (40, or 102 with a spawn
    // block), so the subtraction cannot wrap. Extra bytes after the last box are accepted.
    if (count > MaxBoxes || size - at < BoxSize * count)
        return false;
    read.boxCount = static_cast<std::int32_t>(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        WorldPoint* corners[2] = {&read.boxes[i].a, &read.boxes[i].b};
        for (WorldPoint* corner : corners) {
            corner->x = loadI32(data + at);
            corner->y = loadI32(data + at + 4);
            corner->z = static_cast<std::int16_t>(detail::loadU16(data + at + 8));
            at += 12;
        }
    }
    *this = read;
    return true;
}

void Area::spawn(std::int32_t centreX, std::int32_t centreY) const
{
    // Nothing when r is above the chance: chance 100 always spawns, chance 0 only on an r of 0.
    if (randomBelow(100) > chance)
        return;
    const int type = typeForWeight(randomBelow(totalWeight));
    // A draw that no running sum exceeds, as with an empty table, creates nothing.
    if (type < 0)
        return;
    // The cell is 1024 units wide, so it reaches 512 to each side of its centre.
    std::int32_t left = centreX - 512, right = centreX + 512;
    std::int32_t bottom = centreY - 512, top = centreY + 512;
    const WorldPoint centre(centreX, centreY, AnyHeight);
    for (int i = 0; i < boxCount && i < MaxBoxes; ++i) {
        const Box& box = boxes[static_cast<std::size_t>(i)];
        if (!boxContains(box, centre))
            continue;
        // Cuts the cell down to the box: a cell of 1024..2048 and a box of 1500..3000 leave
        // 1500..2048. The box holds the centre, so the overlap is never inverted.
        left = std::max(left, std::min(box.a.x, box.b.x));
        right = std::min(right, std::max(box.a.x, box.b.x));
        bottom = std::max(bottom, std::min(box.a.y, box.b.y));
        top = std::min(top, std::max(box.a.y, box.b.y));
        // Later boxes holding the centre are ignored, so the item always lands in a single box.
        break;
    }
    const std::int32_t x = left + randomBelow(right - left);
    const std::int32_t y = bottom + randomBelow(top - bottom);
    std::int32_t z = 0;
    // Terrain corners are 128 units apart, so x = 1600 reads corner 12. Without a current item
    // store the height stays 0.
    if (currentItemStore)
        z = currentItemStore->getMap().getCornerHeight(x >> 7, y >> 7);
    createItemOfType(type, WorldPoint(x, y, static_cast<std::int16_t>(z)), Item::flagSolid | Item::flagTransient);
}

Item* Area::findMarker() const
{
    if (!gameMapTable || boxCount < 1)
        return nullptr;
    GameMap* map = gameMapTable->findMap(mapNumber);
    MapItemStore* store = map ? map->itemStore() : nullptr;
    if (!store)
        return nullptr;
    const WorldPoint centre = getCentre();
    // The full size of box 0 is used as the half-width of the search square: a box 200 wide is
    // searched 200 units to each side of its centre.
    const std::int64_t half = getSize();
    const std::int64_t x0 = std::max<std::int64_t>(0, centre.x - half), x1 = std::int64_t{centre.x} + half;
    const std::int64_t y0 = std::max<std::int64_t>(0, centre.y - half), y1 = std::int64_t{centre.y} + half;
    const std::int64_t mapWidth = std::int64_t{map->terrain().width} * 128;
    const std::int64_t mapHeight = std::int64_t{map->terrain().height} * 128;
    Item* found = nullptr;
    // Sub-cells are 1024 units wide, so 1000..3000 covers cells 0 to 2. The range is clipped to
    // the map, whose terrain cells measure 128 units, and both loops stop once a marker is found.
    for (std::int64_t sy = y0 >> 10; sy <= std::min(y1, mapHeight - 1) >> 10 && !found; ++sy) {
        for (std::int64_t sx = x0 >> 10; sx <= std::min(x1, mapWidth - 1) >> 10 && !found; ++sx) {
            store->forEachInSubCell(store->full(), static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy),
                                    [&](Item* item) {
                // The callback returns nothing that could end the walk, so it ignores the rest of
                // the sub-cell after the first match.
                if (found || item->isCompact() || item->tag() != number)
                    return;
                const Type* type = Type::get(item->type());
                if (!type || type->baseType != MarkerBaseType)
                    return;
                const std::int64_t ix = store->worldX(item), iy = store->worldY(item);
                // The sub-cells reach beyond the search square, so the item's own position has to
                // be tested too.
                if (ix >= centre.x - half && ix <= centre.x + half && iy >= centre.y - half && iy <= centre.y + half)
                    found = item;
            });
        }
    }
    return found;
}
