// FastArea: the cells' terrain objects in their slots, their water tables and their physics.
#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/BackgroundLoader.h"
#include "core/CrashBox.h"
#include "core/InstanceLoader.h"
#include "core/ScalarMath.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/PhysicsBodySink.h"
#include "world/Type.h"
#include "world/fastarea/TerrainCell.h"

// Manages the terrain objects of the grid's cells in a current and a previous slot: slotCells_
// owns the objects, while each grid cell holds a plain pointer per slot, and the two must change
// together. Taking a cell into the current slot moves its object over from the previous one or
// makes it here, with a neighbour lookup that sees the current slot only. Water tables are worked
// out from the marker items in and around a cell. Physics activation builds the ground's collision
// before the store activates the cell's items, then flags both the terrain and its grid cell. The
// rectangle queries share one walk that stops at the first cell failing it.
std::unique_ptr<TerrainCell> FastArea::makeTerrainCell(int column, int row)
{
    TerrainCell::Context context;
    context.map = map_;
    context.view = view_;
    context.meshCache = &meshCache_;
    context.neighbourAt = [this](int c, int r) { return getTerrainCell(c, r); };
    context.useDetailLevels = useDetailLevels_;
    return std::make_unique<TerrainCell>(column, row, std::move(context));
}

// index names the grid cell, while column and row say where it is placed in the world, which may
// lie outside the grid on a wrapping map. The result tells whether the terrain was there already,
// came from the previous slot or was newly created.
FastArea::Taken FastArea::takeIntoCurrentSlot(int index, int column, int row)
{
    FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
    if (cell.terrain[currentSlot_])
        return Taken::Already;
    Taken taken = Taken::Kept;
    std::unique_ptr<TerrainCell> terrain;
    if (TerrainCell* held = cell.terrain[previousSlot_]) {
        cell.terrain[previousSlot_] = nullptr;
        auto& previous = slotCells_[previousSlot_];
        // The search relies on each pointer in a grid cell having its owner in the same slot's
        // list; the result is used without a check.
        auto found = std::find_if(previous.begin(), previous.end(), [&](const auto& t) { return t.get() == held; });
        // Ownership is moved out before the erase, so erasing the emptied entry does not destroy
        // the terrain.
        terrain = std::move(*found);
        previous.erase(found);
        // A kept terrain has to move when the same grid cell is now wanted in another copy of a
        // wrapping map.
        if (terrain->placedColumn() != column || terrain->placedRow() != row)
            terrain->moveTo(column, row);
    } else {
        terrain = makeTerrainCell(column, row);
        refreshWater(*terrain);
        taken = Taken::Created;
    }
    // The plain pointer is stored first, because the insert below moves the owner out of terrain.
    cell.terrain[currentSlot_] = terrain.get();
    slotCells_[currentSlot_].insert(slotCells_[currentSlot_].begin(), std::move(terrain));
    return taken;
}

// Fills the cell's 8 by 8 tables of water height and wave amplitude. While markers are read, a
// tile holds its offset from the map's defaults, blended by distance; the last loop fades the
// offset and adds the default. Tiles inside a marker's fixed rectangle hold final values and skip
// that. Index t is a * 8 + b, with a along x and b along y.
void FastArea::refreshWater(TerrainCell& terrain)
{
    constexpr int propertyRectangle = 96;
    constexpr int tiles = 8;
    constexpr float reach = 512.0f; // world units; a marker's weight fades to nothing here
    MapItemStore* store = currentItemStore;
    const float defaultWater = static_cast<float>(map_->waterHeight);
    const float defaultWave = map_->waveAmplitude;
    float distance[tiles * tiles];
    bool fixed[tiles * tiles] = {};
    // Each tile starts as if its nearest marker were at the full reach, where the fade is zero, so
    // a tile that no marker touches ends with the map's defaults.
    std::fill(std::begin(distance), std::end(distance), reach);
    std::fill(std::begin(terrain.waterHeight), std::end(terrain.waterHeight), 0.0f);
    std::fill(std::begin(terrain.waveAmplitude), std::end(terrain.waveAmplitude), 0.0f);
    const int column = terrain.column();
    const int row = terrain.row();
    const float originX = static_cast<float>(column * cellSize);
    const float originY = static_cast<float>(row * cellSize);
    for (int j = row - 1; store && j <= row + 1; ++j) {
        for (int i = column - 1; i <= column + 1; ++i) {
            if (i < 0 || j < 0 || i >= width_ || j >= height_)
                continue;
            ItemPagePool& pool = store->full();
            store->forEachInSubCell(pool, i, j, [&](Item* marker) {
                if (marker->type() != Type::waterMarkerType ||
                    (marker->flags() & Item::flagsDormantAndDying) == Item::flagsDormantAndDying)
                    return;
                const float x = static_cast<float>(store->worldX(marker));
                const float y = static_cast<float>(store->worldY(marker));
                const float z = static_cast<float>(marker->z());
                // A marker counts up to one cell size from the cell's centre on either axis, which
                // is half a cell beyond the edge.
                if (std::fabs(x - (originX + cellSize / 2)) > cellSize || std::fabs(y - (originY + cellSize / 2)) > cellSize)
                    return;
                const std::uint16_t tag = marker->tag();
                // The tag packs the marker's settings: the low 12 bits are the wave amplitude,
                // 0x1000 marks the water, bits 13 and 14 are the attribute and 0x8000 asks for a
                // fixed rectangle.
                const float h = z - defaultWater;
                const float w = static_cast<float>(tag & 0xfffu) - defaultWave;
                // Rounds to the nearest tile: 200 units from the origin gives 1.5625, then
                // -2.0625, cut to -2 and negated to 2.
                const int a0 = -static_cast<int>(std::trunc(-0.5f - (x - originX) / 128.0f));
                const int b0 = -static_cast<int>(std::trunc(-0.5f - (y - originY) / 128.0f));
                for (int a = std::max(0, a0 - 4); a <= std::min(tiles - 1, a0 + 4); ++a) {
                    for (int b = std::max(0, b0 - 4); b <= std::min(tiles - 1, b0 + 3); ++b) {
                        const int t = a * tiles + b;
                        // Once fixed, a tile is not blended with markers visited later.
                        if (fixed[t])
                            continue;
                        terrain.flags |= TerrainCell::FlagWaterMarker;
                        if (tag & 0x1000u)
                            terrain.flags |= TerrainCell::FlagMarkedWater;
                        const float d = std::hypot(x - (originX + 128.0f * a), y - (originY + 128.0f * b));
                        // A marker exactly on the tile's point sets it outright. The distance of 0
                        // gives later markers elsewhere a weight of 0, and handling the case here
                        // avoids dividing 0 by 0 below.
                        if (d == 0.0f) {
                            terrain.waterHeight[t] = h;
                            terrain.waveAmplitude[t] = w;
                            distance[t] = 0.0f;
                            continue;
                        }
                        // The first marker, 128 units away, weighs 512 / 640 = 0.8, so an offset
                        // of 100 becomes 80. A second one just as far weighs 128 / 256 = 0.5 and
                        // pulls the value halfway to its own.
                        const float weight = distance[t] / (d + distance[t]);
                        terrain.waterHeight[t] += (h - terrain.waterHeight[t]) * weight;
                        terrain.waveAmplitude[t] =
                            std::max(0.0f, terrain.waveAmplitude[t] + (w - terrain.waveAmplitude[t]) * weight);
                        distance[t] = std::min(distance[t], d);
                    }
                }
                // The marker visited last decides the attribute of the whole cell. Tag 0x4000
                // gives attribute 2, stored as 0x20 in the terrain's flags and as 0x100 in those
                // of a display element already built.
                const std::uint32_t attribute = (tag >> 13) & 3u;
                terrain.flags = (terrain.flags & ~TerrainCell::AttributeMask) | (attribute << 4);
                if (Element* shown = terrain.displayElement())
                    shown->flags = (shown->flags & ~0x180u) | (attribute << 7);
                if (!(tag & 0x8000u))
                    return;
                terrain.flags |= TerrainCell::FlagFixedRectangle;
                const auto sides = static_cast<std::uint32_t>(store->getProperty(marker, propertyRectangle));
                int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
                // Without sides the rectangle is the whole cell, but only the cell the marker
                // stands in; in neighbouring cells it stays empty.
                if (sides == 0) {
                    if (static_cast<int>(x) >> cellShift == column && static_cast<int>(y) >> cellShift == row)
                        x1 = y1 = tiles;
                } else {
                    // The marker's tile counted from this cell's first one, so it may be negative
                    // or above 7; the clamps cut the rectangle to the cell. At tile 2, with low
                    // side 1 and high side 2, x0 is 2 and x1 is 5, covering tiles 2, 3 and 4.
                    const int mx = static_cast<int>(x / 128.0f) - tiles * column;
                    const int my = static_cast<int>(y / 128.0f) - tiles * row;
                    auto side = [&](int shift) { return static_cast<int>((sides >> shift) & 0xffu); };
                    x0 = std::clamp(mx - side(0) + 1, 0, tiles);
                    x1 = std::clamp(mx + side(8) + 1, 0, tiles);
                    y0 = std::clamp(my - side(16) + 1, 0, tiles);
                    y1 = std::clamp(my + side(24) + 1, 0, tiles);
                }
                for (int a = x0; a < x1; ++a)
                    for (int b = y0; b < y1; ++b) {
                        const int t = a * tiles + b;
                        fixed[t] = true;
                        // Absolute values, not offsets from the defaults. They replace anything
                        // blended or fixed here before.
                        terrain.waterHeight[t] = z;
                        terrain.waveAmplitude[t] = static_cast<float>(tag & 0xfffu);
                    }
            });
        }
    }
    for (int t = 0; t < tiles * tiles; ++t) {
        if (fixed[t])
            continue;
        // With the nearest marker 128 units away, f is 0.75 and s about 0.87, so the blended
        // offset of 80 adds about 69 to the default height.
        const float f = (reach - distance[t]) / reach;
        const float s = f < 0.0f ? 0.0f : std::sqrt(f);
        terrain.waterHeight[t] = s * terrain.waterHeight[t] + defaultWater;
        terrain.waveAmplitude[t] = s * terrain.waveAmplitude[t] + defaultWave;
    }
}

// Does nothing when the current slot has no terrain there.
void FastArea::refreshWaterAt(float x, float y)
{
    if (TerrainCell* terrain = getTerrainCell(static_cast<int>(x) >> cellShift, static_cast<int>(y) >> cellShift))
        refreshWater(*terrain);
}

// A marker without a fixed rectangle refreshes the one cell it stands in; one with sides refreshes
// each cell its rectangle can touch.
void FastArea::refreshWaterAround(const Item* marker)
{
    MapItemStore* store = currentItemStore;
    if (!marker || !store || !cells_)
        return;
    const std::int32_t x = store->worldX(marker);
    const std::int32_t y = store->worldY(marker);
    const auto sides = static_cast<std::uint32_t>(store->getProperty(marker, 96));
    if (!(marker->tag() & 0x8000u) || sides == 0) {
        refreshWaterAt(static_cast<float>(x), static_cast<float>(y));
        return;
    }
    const int tx = x / 128;
    const int ty = y / 128;
    auto side = [&](int shift) { return static_cast<int>((sides >> shift) & 0xffu); };
    // Tile bounds become cell bounds by dividing by 8. From tile 10, with sides 4 and 7, the
    // columns run from 7 >> 3 = 0 to 18 >> 3 = 2. Cells outside the grid are passed over.
    for (int row = (ty - side(16) + 1) >> 3; row <= (ty + side(24) + 1) >> 3; ++row)
        for (int column = (tx - side(0) + 1) >> 3; column <= (tx + side(8) + 1) >> 3; ++column)
            if (cellAt(column, row))
                refreshWaterAt(static_cast<float>(column * cellSize), static_cast<float>(row * cellSize));
}

// The grid cell's flags win over the terrain's. The masked copy works only while both classes use
// the same bit values for shown, loaded and physics.
void FastArea::syncTerrainFlags(FastAreaCell& cell)
{
    constexpr std::uint32_t mirrored = FastAreaCell::flagShown | FastAreaCell::flagLoaded | FastAreaCell::flagPhysics;
    if (TerrainCell* terrain = cell.terrain[currentSlot_])
        terrain->flags = (terrain->flags & ~mirrored) | (cell.flags & mirrored);
}

void FastArea::updateTerrainLevel(TerrainCell& terrain)
{
    // The meshes built meanwhile read their water from this cell's tables.
    map_->cellUnderConstruction = &terrain;
    terrain.updateLevel();
    // Cleared straight after the update, so the map keeps no pointer to a cell that may be
    // destroyed later.
    map_->cellUnderConstruction = nullptr;
}

void FastArea::deleteTerrainCells()
{
    // The cells go before the cache, because their destructors unlock meshes in it.
    for (auto& list : slotCells_)
        list.clear();
    meshCache_.clear();
}

TerrainCell* FastArea::getTerrainCell(int column, int row) const
{
    const FastAreaCell* cell = cellAt(column, row);
    return cell ? cell->terrain[currentSlot_] : nullptr;
}

// Visits the loaded cells under a rectangle whose corners may come in any order. It returns false
// at the first cell that is off the grid, not loaded or refused by visit; cells visited earlier
// keep what visit did to them.
template <class Visit>
bool FastArea::forEachCellIn(float x0, float y0, float x1, float y1, Visit visit) const
{
    if (!cells_)
        return false;
    const int columnFrom = truncateToInt32(std::min(x0, x1)) >> cellShift;
    int columnTo = truncateToInt32(std::max(x0, x1)) >> cellShift;
    const int rowFrom = truncateToInt32(std::min(y0, y1)) >> cellShift;
    int rowTo = truncateToInt32(std::max(y0, y1)) >> cellShift;
    // Folded on a wrapping map whatever the game mode; no cell is met twice.
    const bool wraps = map_->flags & GameMap::FlagWraps;
    // On a grid 4 wide, columns 3 to 9 are cut to 3 to 6, which fold to 3, 0, 1 and 2.
    if (wraps) {
        columnTo = std::min(columnTo, columnFrom + width_ - 1);
        rowTo = std::min(rowTo, rowFrom + height_ - 1);
    }
    for (int j = rowFrom; j <= rowTo; ++j) {
        for (int i = columnFrom; i <= columnTo; ++i) {
            int column = i;
            int row = j;
            if (wraps)
                wrapIntoGrid(column, row);
            if (column < 0 || row < 0 || column >= width_ || row >= height_)
                return false;
            FastAreaCell& cell = cells_[static_cast<std::size_t>(column + row * width_)];
            if (!(cell.flags & FastAreaCell::flagLoaded) || !visit(cell, column, row))
                return false;
        }
    }
    return true;
}

bool FastArea::cellsActive(float x0, float y0, float x1, float y1) const
{
    return forEachCellIn(x0, y0, x1, y1, [this](const FastAreaCell& cell, int, int) {
        const TerrainCell* terrain = cell.terrain[currentSlot_];
        // A loaded cell without terrain in the current slot has nothing to wait for and counts as
        // active.
        return !terrain || (terrain->collisionBuilt() && (terrain->flags & TerrainCell::FlagPhysics));
    });
}

// Returns 1 when the whole rectangle was activated, otherwise 0, with the cells before the failing
// one left active. force activates the items again in cells already flagged.
int FastArea::activateCells(float x0, float y0, float x1, float y1, bool force)
{
    const bool all = forEachCellIn(x0, y0, x1, y1, [&](FastAreaCell& cell, int column, int row) {
        TerrainCell* terrain = cell.terrain[currentSlot_];
        if (!terrain)
            return true;
        // Called even for flagged cells, since it returns early when the collision stands and
        // makes it again when it was dropped.
        terrain->buildCollision();
        if ((terrain->flags & TerrainCell::FlagPhysics) && !force)
            return true;
        if (currentItemStore)
            currentItemStore->activateCellPhysics(column, row);
        terrain->flags |= TerrainCell::FlagPhysics;
        cell.flags |= FastAreaCell::flagPhysics;
        return true;
    });
    if (!all)
        return 0;
    PhysicsBodySink::sortIfNeeded();
    return 1;
}

void FastArea::activateTerrainPhysics(TerrainCell& terrain)
{
    busy_ = true;
    terrain.buildCollision();
    if (currentItemStore)
        currentItemStore->activateCellPhysics(terrain.column(), terrain.row());
    terrain.flags |= TerrainCell::FlagPhysics;
    // The grid cell is flagged only when this terrain is the one in the current slot; an object
    // from the previous slot must not mark it.
    if (FastAreaCell* cell = cellAt(terrain.column(), terrain.row()); cell && cell->terrain[currentSlot_] == &terrain)
        cell->flags |= FastAreaCell::flagPhysics;
    busy_ = false;
    PhysicsBodySink::sortIfNeeded();
}

TerrainCell* FastArea::getTerrainCellOfItem(const Item* item) const
{
    if (!item || !currentItemStore || !cells_)
        return nullptr;
    const std::int32_t x = currentItemStore->worldX(item);
    const std::int32_t y = currentItemStore->worldY(item);
    // Negative positions give null before the shift is made.
    return x < 0 || y < 0 ? nullptr : getTerrainCell(x >> cellShift, y >> cellShift);
}

// Only the current slot is refreshed; terrain in the previous slot keeps the scale it read
// earlier.
void FastArea::refreshLighting()
{
    for (const auto& terrain : slotCells_[currentSlot_])
        terrain->readColourScale();
}
