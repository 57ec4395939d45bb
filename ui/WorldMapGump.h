#pragma once
// The full-screen map (kind 16): the picture of a map with a blinking marker at the avatar's
// position. While open it holds the input grab (the world is frozen), is the only cached gump
// rendered and hides the game's pointer; the first key press or click closes it.

#include <array>
#include <cstdint>
#include <vector>

#include "Gumps/Gump.h"

struct WorldMapRecord {
    int map;                 // -1: a picture without a position marker; 0 ends the table
    int x0, y0, x1, y1;      // the world rectangle the picture covers (y counted from the map's far edge)
    int bitmap;              // the picture
    int px0, py0, px1, py1;  // where that rectangle lies on the picture
};

class WorldMapGump : public Gump {
public:
    static constexpr std::uint32_t Kind = 16;
    static constexpr int RecordCount = 18;
    // The marker bitmaps by blink state.
    static constexpr int MarkerBitmaps[2] = {536, 535};
    // Milliseconds of frames the marker stays before it blinks.
    static constexpr std::uint32_t BlinkMs = 500;

    // The records, then one with map number 0 that ends the search.
    static const std::array<WorldMapRecord, RecordCount + 1> records;
    // The first record of the map; record 0 when none is.
    static int recordForMap(int map);

    // The map of currentMap (the map key): teleport allowed, the avatar stopped.
    WorldMapGump(Gump* parent, int currentMap);
    // A given picture (a map item): no marker for map number -1, no teleport, sounds paused.
    WorldMapGump(Gump* parent, int recordIndex, int currentMap);
    ~WorldMapGump() override;

    int onMouse(GumpEvent* event) override;
    int onKey(GumpEvent* event) override;
    void draw(const Rect* clip, int x, int y) override;
    int needsRedraw() override;

    // Where the marker's top-left goes on the picture for the avatar at world (x, y) of a map of
    // mapHeightTiles; false when the point lies outside the record's rectangle.
    static bool markerPlace(const WorldMapRecord& record, int x, int y, int mapHeightTiles, int markerHeight,
                            int& outX, int& outY);
    // The world point of a click (cx, cy) on the picture of a record, for a map of mapHeightTiles.
    static void clickedPoint(const WorldMapRecord& record, int cx, int cy, int mapHeightTiles, int& outX, int& outY);

    const WorldMapRecord& record() const { return records[recordIndex_]; }
    int recordIndex() const { return recordIndex_; }
    int blink() const { return blink_; }
    bool teleportArmed() const { return teleportArmed_; }

private:
    WorldMapGump(Gump* parent, int recordIndex, int currentMap, bool teleportAllowed);

    int blink_ = 0;
    std::uint32_t blinkTimer_ = 0;
    bool teleportArmed_ = false;
    bool noMarker_ = false;
    bool pointerWasShown_ = false;
    bool teleportAllowed_ = false;
    bool pressed_ = false;
    int recordIndex_ = 0;
    int currentMap_ = -1;
    std::vector<std::uint8_t> markers_[2];
    std::vector<std::uint8_t> picture_;
};

// The map key command: on a fresh key press, with a living avatar and story flag 78 set, the map
// of the current map opens under the top root. Answers 0.
int openWorldMap(const void* event);
