#pragma once
// One numbered area of a map: up to eight boxes, optionally anchored to a marker item (base type
// 1532 whose tag is the area number) whose trigger scripts run when the avatar enters and leaves,
// and optionally a weighted table of item types that spawn in the terrain cells it covers.
//
// The stored entry (areas.flx), little-endian: u32 kind 1, i32 number, 3 x i32 anchor, i32 flags,
// i32 chance, with flag 0x2 the 62-byte spawn block (i32 reserved, i32 entry count 0..12, 12 x
// {u16 type, u16 weight}, i32 reserved, u16 extra), i32 total weight, i32 map number, u32 box count
// 0..8, and per box two corners of {i32 x, i32 y, i16 z, 2 reserved bytes}.

#include <array>
#include <cstdint>
#include <vector>

#include "core/WorldPoint.h"

class Item;

class Area {
public:
    static constexpr int MaxBoxes = 8;
    static constexpr int MaxSpawnEntries = 12;
    static constexpr int MaxNumber = 4095;
    static constexpr std::int32_t FlagAnchored = 0x1;
    static constexpr std::int32_t FlagSpawning = 0x2;
    static constexpr int MarkerBaseType = 1532;
    static constexpr std::int16_t AnyHeight = -32767; // a point z that skips the height test
    static constexpr std::size_t SpawnBlockSize = 62;
    static constexpr std::size_t HeaderSize = 40;   // without a spawn block and boxes
    static constexpr std::size_t BoxSize = 24;

    struct Box {
        WorldPoint a;
        WorldPoint b;
    };
    struct SpawnEntry {
        std::uint16_t type = 0;
        std::uint16_t weight = 0;
    };

    // Whether the point lies in any box: x and y within the corners inclusive; then, unless z is
    // AnyHeight, z within the corners when the box's z extent is above 5, else within +-16383.
    bool contains(const WorldPoint& p) const;
    static bool boxContains(const Box& box, const WorldPoint& p);
    // The smallest 2D distance from the point to a box's rectangle (to the nearest edge when
    // inside); negative when any box contains the point.
    double distanceTo(const WorldPoint& p) const;
    // The centre of box 0.
    WorldPoint getCentre() const;
    // The larger of box 0's x and y extents.
    std::int32_t getSize() const;
    // Number 1..4095, map 0 or more, 1..8 boxes.
    bool isValid() const;
    int getKind() const { return 1; }

    bool addBox(const Box& box);
    bool removeBox(int index);
    // Empties the spawn table.
    void clearSpawnTable();
    // The type the weighted draw w (0 .. totalWeight - 1) picks: the first entry whose running sum
    // of weights exceeds w; -1 when none does.
    int typeForWeight(std::int32_t w) const;

    std::size_t serializedSize() const;
    std::vector<std::uint8_t> serialize() const;
    // Takes a stored entry; false (the record unchanged) for a kind other than 1, an entry shorter
    // than its flags and box count need, more than eight boxes or more than twelve spawn entries.
    bool deserialize(const std::uint8_t* data, std::size_t size);

    // Rolls the chance for the cell centred at (x, y) and, on success, creates one item of a drawn
    // type at a random point of the cell cut down to the first box holding the centre.
    void spawn(std::int32_t centreX, std::int32_t centreY) const;
    // The marker item of this area on its map, or null.
    Item* findMarker() const;

    std::int32_t number = -1;
    std::array<std::int32_t, 3> anchor{};
    std::int32_t chance = 0;
    std::int32_t spawnReserved[2] = {0, 0};
    std::int32_t entryCount = 0;
    std::array<SpawnEntry, MaxSpawnEntries> entries{};
    std::uint16_t spawnExtra = 0;
    std::int32_t totalWeight = 0;
    std::int32_t mapNumber = -1;
    std::int32_t flags = 0;
    std::int32_t boxCount = 0;
    std::array<Box, MaxBoxes> boxes{};
};
