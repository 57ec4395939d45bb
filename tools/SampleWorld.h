#pragma once
// The sample world as its readable source describes it (data/sample-world.json): item types with
// their names, maps with terrain given by a few shape parameters, the items placed on each map
// and the trigger scripts they run.
// Heights are world units (128 to a tile, 0..16380); positions are world units.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "tools/SampleNpcs.h"
#include "tools/SampleSchedules.h"

class SampleWorld {
public:
    struct ItemType {
        int number = 0;
        std::string name;
        int baseType = -1;          // -1: the type itself
        int appearance = 0;
        int gumpShape = 7041;
        bool container = false;
        int weight = 0;
        int volume = 0;
        int hitPoints = 0;
        int journalNote = -1;       // the book text the first pick-up notes, -1 for none
    };
    // A round rise (positive height) or hollow (negative) centred on a tile, falling off over
    // radius tiles.
    struct Hill {
        double x = 0;
        double y = 0;
        double radius = 1;
        double height = 0;
    };
    // Tiles whose corner height is below `below` take texture index; the last band takes the rest.
    struct TextureBand {
        int below = 0;
        int index = 0;
    };
    // A rectangle of tiles (x, y the first tile, width and height in tiles) that takes texture
    // index whatever its height.
    struct TexturePatch {
        int x = 0;
        int y = 0;
        int width = 1;
        int height = 1;
        int index = 0;
    };
    struct PlacedItem {
        int type = 0;
        int x = 0;
        int y = 0;
        int z = 0;                       // the terrain height under the item when not given
        std::vector<PlacedItem> contents; // only for container types
        int tag = 0;                     // full records only (an area marker's area number)
        // Script ids of triggers 0 to 3 (0: none); an item with a tag or a script is a full record.
        std::array<int, 4> triggers{};
        // Bits of the flag word: the behaviour bits its usecode reads (0x4000 to 0x20000), and dying
        // and dormant (0x100 | 0x40000) for an item that waits unseen until restored; full records only.
        std::uint32_t flags = 0;
        // Solid (flag 0x2): characters stand on it and collide with it; full records only.
        bool solid = false;
        // Hidden (flag 0x1000): not drawn until something reveals it; full records only.
        bool hidden = false;
        // Item properties (number, value) its usecode reads; full records only.
        std::vector<std::pair<int, std::int32_t>> properties;
    };
    // An enclosed space of spaces.flx: an axis-aligned box with its openings. A portal lies in one
    // of the six walls (0 -x, 1 +x, 2 -y, 3 +y, 4 floor, 5 ceiling), its corners in order around
    // it, and leads to another space's index or -1 (outside).
    struct Portal {
        int plane = 0;
        std::array<std::array<int, 3>, 4> corners{};
        int leadsTo = -1;
    };
    struct Space {
        int index = 0;
        std::array<int, 3> lo{};
        std::array<int, 3> hi{};
        bool closed = false;
        std::vector<Portal> portals;
    };
    // A trigger script of triggers.flx: commands of (opcode, tag class, target type, operand).
    struct TriggerScript {
        int id = 0;
        std::string note;
        std::vector<std::array<int, 4>> commands;
    };
    // An area of areas.flx: anchored to its marker item (a type based on 1532 tagged with the
    // number) and/or spawning items of its weighted types.
    struct SpawnChoice {
        int type = 0;
        int weight = 1;
    };
    struct AreaBox {
        int x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    };
    struct Area {
        int number = 0;
        int map = 0;
        bool anchored = false;
        int chance = 0;
        std::vector<SpawnChoice> spawns;
        std::vector<AreaBox> boxes;
    };
    struct Map {
        int number = 0;
        std::string label;
        int width = 32;  // tiles, a power of two from 16
        int height = 32;
        int baseHeight = 0;
        int waterHeight = 0;
        double waveAmplitude = 6.5;
        int ripple = 0;  // amplitude of a gentle wave pattern over the whole map
        std::vector<Hill> hills;
        std::vector<TextureBand> textureBands;
        std::vector<TexturePatch> texturePatches;
        std::vector<PlacedItem> items;
        std::vector<Space> spaces;

        // The terrain height at tile coordinates (fractions allowed), clamped to 0..16380.
        int heightAt(double tx, double ty) const;
        int textureAt(int cornerHeight) const;
        // The texture of a tile: a patch's when one covers it, else the band of its corner height.
        int textureOf(int tx, int ty, int cornerHeight) const;
    };

    // Reads and checks the JSON text. False, with a message naming the offending entry in error,
    // for malformed JSON, missing or out-of-range fields, duplicate numbers, unknown item types,
    // contents in a type that is no container, or items outside their map.
    bool parse(std::string_view json, std::string& error);
    bool parseFile(const std::string& path, std::string& error);

    // Record count of types.dat: past the NPC bodies and the highest listed type.
    int typeCount() const;
    const ItemType* findType(int number) const;
    const Map* findMap(int number) const;

    int npcBodyTypes = 512;
    std::vector<ItemType> types;
    std::vector<Map> maps;
    std::vector<TriggerScript> triggerScripts;
    std::vector<Area> areas;
    std::vector<SampleNpcs::Npc> npcs;
    SampleSchedules schedules;
};
