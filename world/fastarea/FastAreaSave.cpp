// FastArea: the block of a saved game that records which cells were live and in which state.
#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "core/SaveStream.h"
#include "world/GameMap.h"
#include "world/MapItemStore.h"
#include "world/fastarea/TerrainCell.h"

namespace {

struct CellRecord {
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t placedColumn = 0;
    std::int32_t placedRow = 0;
    std::uint32_t flags = 0;
};

// Reads the marker and, when it is 1, the record after it; false at the end mark or a failed read.
bool readRecord(CellRecord& record, bool& damaged)
{
    std::uint8_t marker = 0;
    if (SaveStream::read(&marker, 1, 1) != 1) {
        damaged = true;
        return false;
    }
    if (marker == 0)
        return false;
    if (marker != 1) {
        damaged = true;
        return false;
    }
    const bool read = SaveStream::readI32(record.column) && SaveStream::readI32(record.row) &&
                      SaveStream::readI32(record.placedColumn) && SaveStream::readI32(record.placedRow) &&
                      SaveStream::readU32(record.flags);
    damaged = !read;
    return read;
}

// Whether a cell placed there lies within the range of world positions (32-bit world units); a
// game places none outside it.
bool placedInWorld(std::int32_t column, std::int32_t row)
{
    constexpr std::int32_t limit = std::numeric_limits<std::int32_t>::max() / TerrainCell::CellSize - 1;
    return column >= -limit && column <= limit && row >= -limit && row <= limit;
}

} // namespace

void FastArea::save() const
{
    SaveStream::writeU32(saveVersion);
    for (const auto& terrain : slotCells_[currentSlot_]) {
        const std::uint8_t marker = 1;
        SaveStream::write(&marker, 1, 1);
        SaveStream::writeI32(terrain->column());
        SaveStream::writeI32(terrain->row());
        SaveStream::writeI32(terrain->placedColumn());
        SaveStream::writeI32(terrain->placedRow());
        SaveStream::writeU32(terrain->flags);
    }
    const std::uint8_t end = 0;
    SaveStream::write(&end, 1, 1);
}

void FastArea::saveEmpty()
{
    SaveStream::writeU32(saveVersion);
    const std::uint8_t end = 0;
    SaveStream::write(&end, 1, 1);
}

bool FastArea::skipBlock()
{
    std::uint32_t version = 0;
    if (!SaveStream::readU32(version) || version != saveVersion)
        return false;
    CellRecord record;
    bool damaged = false;
    while (readRecord(record, damaged)) {
    }
    return !damaged;
}

bool FastArea::restore()
{
    std::uint32_t version = 0;
    if (!SaveStream::readU32(version) || version != saveVersion)
        return false;
    if (!cells_ || !currentItemStore || !map_)
        return skipBlock();

    std::swap(currentSlot_, previousSlot_);
    reloadPending_ = true;
    busy_ = true;
    MapItemStore* store = currentItemStore;
    CellRecord record;
    bool damaged = false;
    // The grid index of each record read, in the file's order.
    std::vector<int> savedOrder;
    while (readRecord(record, damaged)) {
        // The saved cell must lie in the grid, and its placement in the world and fold back onto it.
        if (record.column < 0 || record.column >= width_ || record.row < 0 || record.row >= height_ ||
            !placedInWorld(record.placedColumn, record.placedRow))
            continue;
        int foldedColumn = record.placedColumn;
        int foldedRow = record.placedRow;
        if (map_->flags & GameMap::FlagWraps)
            wrapIntoGrid(foldedColumn, foldedRow);
        if (foldedColumn != record.column || foldedRow != record.row)
            continue;
        const int index = record.column + record.row * width_;
        FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
        if (cell.terrain[currentSlot_])
            continue;
        takeIntoCurrentSlot(index, record.placedColumn, record.placedRow);
        savedOrder.push_back(index);
        TerrainCell& terrain = *cell.terrain[currentSlot_];

        if ((record.flags & TerrainCell::FlagLoaded) && !(terrain.flags & TerrainCell::FlagLoaded)) {
            cell.flags |= FastAreaCell::flagLoaded;
            store->enterCell(record.column, record.row);
            terrain.flags |= TerrainCell::FlagLoaded;
        }
        refreshWater(terrain);
        if ((record.flags & TerrainCell::FlagShown) && !(terrain.flags & TerrainCell::FlagShown)) {
            if (!(cell.flags & FastAreaCell::flagShown)) {
                cell.flags |= FastAreaCell::flagShown;
                store->showCell(record.column, record.row);
                terrain.flags |= TerrainCell::FlagShown;
            }
            updateTerrainLevel(terrain);
        }
        if ((record.flags & TerrainCell::FlagPhysics) && !(terrain.flags & TerrainCell::FlagPhysics)) {
            terrain.buildCollision();
            store->activateCellPhysics(record.column, record.row);
            terrain.flags |= TerrainCell::FlagPhysics;
            cell.flags |= FastAreaCell::flagPhysics;
        }
    }
    // Each cell taken goes to the front of the slot's list: the list takes the saved order again,
    // so that the game saves its cells as the file held them.
    auto rank = [&](const std::unique_ptr<TerrainCell>& terrain) {
        const int index = terrain->column() + terrain->row() * width_;
        return std::find(savedOrder.begin(), savedOrder.end(), index) - savedOrder.begin();
    };
    std::stable_sort(slotCells_[currentSlot_].begin(), slotCells_[currentSlot_].end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    releaseStaleCells();
    store->processEntered();
    busy_ = false;
    return !damaged;
}
