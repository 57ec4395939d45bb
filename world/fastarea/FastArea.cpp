/*
 * Binds a view and its map to a grid of cells, drives the per-frame refresh and takes the grid
 * down again. Control enters through update: a changed view finishes the loads in flight, unbinds
 * the old grid and binds the new one, while an unchanged view only advances loads and refreshes
 * when it moved or force is set. Entry tables are made on demand, and tableCells_ lists the cells
 * that have one. Unbinding works through the shared currentItemStore, so it must run while that
 * store exists; the destructor frees only the fast area's own state.
 */
#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
#include "world/EnclosedSpaceLink.h"
#include "world/PhysicsBodySink.h"
#include "world/Type.h"
#include "world/fastarea/TerrainCell.h"

FastArea* fastArea = nullptr;
MapItemStore* currentItemStore = nullptr;

// Cell 2 gives 2560 and cell -1 gives -512; converting to float before multiplying keeps a far
// cell from overflowing an int.
float FastArea::cellCentre(int cell)
{
    return (static_cast<float>(cell) + 0.5f) * static_cast<float>(cellSize);
}

FastArea::FastArea()
{
    fastArea = this;
}

FastArea::~FastArea()
{
    // The bound map may be gone already: requests only cancel their loader work here.
    for (RequestList* list : {&queued_, &selected_, &ready_})
        for (auto& request : *list)
            request->cell->flags &= ~FastAreaCell::flagLoadPending;
    // The pending flags had to be cleared first, because a request whose cell still waits would
    // make its items enter through the store.
    finishAllRequests();
    // The bound map may be gone already: only the fast area's own state is freed.
    for (int index : tableCells_) {
        FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
        // Entries hold their element by raw pointer, so freeing the table alone would leak it.
        // Slot 0 is never on the free list.
        for (int slot = 1; cell.entries && slot < FastAreaCell::tableSize; ++slot)
            delete cell.entries[static_cast<std::size_t>(slot)].element;
    }
    emptyAllSpans(false);
    deleteTerrainCells();
    // A bound view means this object set the store pointer; an unbound one leaves the global
    // alone.
    if (view_)
        currentItemStore = nullptr;
    view_ = nullptr;
    // Must come after view_ is cleared and before fastArea is, since it publishes only while
    // fastArea is this object.
    publishBillboardView();
    if (fastArea == this)
        fastArea = nullptr;
}

bool FastArea::savedGameLoading() const
{
    return map_ && map_->context().savedGameLoading && *map_->context().savedGameLoading;
}

int FastArea::gameMode() const
{
    // Without a map the mode reads as 0, so every test for mode 1 fails: no folding and no
    // background loading.
    const int* mode = map_ ? map_->context().gameMode : nullptr;
    return mode ? *mode : 0;
}

void FastArea::update(WorldView* view, GameMap* map, bool force, bool run)
{
    if (view != view_) {
        // Stays set until a refresh has run, even across calls with run unset, so the first
        // refresh after a rebind is synchronous.
        reloadPending_ = true;
        finishAllRequests();
        if (view_)
            unbindGrid();
        // Has to follow unbindGrid, which reads the cells' terrain pointers to tell which cells to
        // hide and leave.
        deleteTerrainCells();
        view_ = view;
        map_ = view ? map : nullptr;
        PhysicsBodySink::setMap(view_ && map_ && map_->itemStore() ? map_ : nullptr);
        if (EnclosedSpaceLink* spaces = EnclosedSpaceLink::installed())
            spaces->loadTreeForMap(view_ && map_ ? map_->number : 0);
        lastYaw_ = 0.0f;
        lastPitch_ = 0.0f;
        lastViewScale_ = 1.0f;
        // The swap before each refresh exchanges these, so the first refresh after a rebind fills
        // slot 1.
        currentSlot_ = 0;
        previousSlot_ = 1;
        // A view without a map or item store counts as unbound. As view_ goes back to null, the
        // next call with the same view tries the binding again.
        if (!view_ || !map_ || !map_->itemStore()) {
            if (currentItemStore)
                currentItemStore->setView(nullptr);
            currentItemStore = nullptr;
            view_ = nullptr;
            map_ = nullptr;
            publishBillboardView();
            return;
        }
        bind(view_, map_);
        publishBillboardView();
        force = true;
    }
    if (!view_)
        return;
    if (run) {
        // Runs even when the view stands still, so that loads in flight keep finishing.
        processRequests();
        const bool moved = !(view_->target() == lastTarget_) || view_->pitch() != lastPitch_ ||
                           view_->yaw() != lastYaw_ || view_->scaleFactor() != lastViewScale_;
        if (force || moved) {
            // The slot filled last time becomes the previous one, from which the refresh takes the
            // terrain objects it keeps; stale cells may be released only after that.
            std::swap(currentSlot_, previousSlot_);
            // Without loader B there is nothing to wait for: the load is done at once.
            const bool reloading = reloadPending_;
            refresh(gameMode() == 1 && !reloadPending_ && !savedGameLoading() && loaderB);
            reloadPending_ = false;
            releaseStaleCells();
            if (reloading)
                traceHeldCells();
            lastTarget_ = view_->target();
            lastPitch_ = view_->pitch();
            lastYaw_ = view_->yaw();
            lastViewScale_ = view_->scaleFactor();
        }
    }
    // Outside the run block, so entered items are processed even when no refresh is asked for.
    if (gameMode() == 1 && !savedGameLoading() && currentItemStore)
        currentItemStore->processEntered();
    PhysicsBodySink::sortIfNeeded();
}

void FastArea::traceHeldCells() const
{
    int loaded = 0;
    int shown = 0;
    for (const auto& terrain : slotCells_[currentSlot_]) {
        const std::uint32_t flags = cells_[static_cast<std::size_t>(terrain->column() + terrain->row() * width_)].flags;
        loaded += (flags & FastAreaCell::flagLoaded) ? 1 : 0;
        shown += (flags & FastAreaCell::flagShown) ? 1 : 0;
    }
    logMessage("Fast area holds %zu cells around (%d, %d): %d loaded, %d shown\n", slotCells_[currentSlot_].size(),
               truncateToInt32(view_->target().x), truncateToInt32(view_->target().y), loaded, shown);
}

void FastArea::publishBillboardView() const
{
    // Billboard models face the eye of the view the game's fast area serves.
    if (fastArea == this)
        Element::setBillboardView(view_);
}

void FastArea::bind(WorldView* view, GameMap* map)
{
    // A cell covers 8 terrain units a side and a remainder is dropped: a width of 100 gives 12
    // columns.
    width_ = static_cast<int>(map->terrain().width) >> 3;
    height_ = static_cast<int>(map->terrain().height) >> 3;
    cells_ = std::make_unique<FastAreaCell[]>(static_cast<std::size_t>(std::max(0, width_ * height_)));
    currentItemStore = map->itemStore();
    currentItemStore->setView(view);
    // Covers the whole grid before any cell loads, and needs the cells, sizes and store set above.
    for (int row = 0; row < height_; ++row)
        for (int column = 0; column < width_; ++column)
            currentItemStore->registerCellSpans(column, row);
    logMessage("Fast area bound to map %d: %d x %d cells\n", map->number, width_, height_);
}

void FastArea::unbindGrid()
{
    MapItemStore* store = currentItemStore;
    for (int i = 0; store && cells_ && i < width_ * height_; ++i) {
        FastAreaCell& cell = cells_[static_cast<std::size_t>(i)];
        // A cell with no terrain object in any of the three slots is not held, so it has nothing
        // to hide or leave.
        if (!cell.terrain[0] && !cell.terrain[1] && !cell.terrain[2])
            continue;
        const int column = i % width_;
        const int row = i / width_;
        if (cell.flags & FastAreaCell::flagShown)
            store->hideCell(column, row);
        if (cell.flags & FastAreaCell::flagLoaded)
            store->leaveCell(column, row);
    }
    emptyAllSpans(true);
    // Items still in the fast area outside the loaded cells (the avatar keeps its place in a cell
    // that is not loaded) leave it with their events before the tables go.
    std::vector<std::int32_t> remaining;
    for (int index : tableCells_) {
        const FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
        for (int slot = 1; store && cell.entries && slot < FastAreaCell::tableSize; ++slot) {
            const Item* item = cell.entries[static_cast<std::size_t>(slot)].getItem(*store);
            if (item && (item->flags() & Item::flagShown))
                remaining.push_back(store->linkOf(item));
        }
    }
    // Removal can send events and change the tables, so the links were gathered first. Each is
    // looked up again because an earlier removal may have ended a later item or already taken it
    // out.
    for (std::int32_t link : remaining) {
        Item* item = store->recordAtLink(link);
        if (Item::isLive(item) && (item->flags() & Item::flagShown))
            store->removeFromFastArea(item, true);
    }
    // releaseEntryTable erases the index from tableCells_, so the loop takes the front until none
    // is left instead of iterating.
    while (!tableCells_.empty())
        releaseEntryTable(tableCells_.front());
    cells_.reset();
    width_ = 0;
    height_ = 0;
}

bool FastArea::folds() const
{
    // The size checks keep an empty grid from being used as a folding width or height.
    return (map_->flags & GameMap::FlagWraps) && gameMode() == 1 && width_ > 0 && height_ > 0;
}

void FastArea::wrapIntoGrid(int& column, int& row) const
{
    column = TerrainCell::foldInto(column, width_);
    row = TerrainCell::foldInto(row, height_);
}

// With 10 columns, column 12 becomes 2 on a folding map; otherwise it stays 12 and the answer is
// false. The arguments are changed in place.
bool FastArea::fold(int& column, int& row) const
{
    if (folds())
        wrapIntoGrid(column, row);
    return column >= 0 && row >= 0 && column < width_ && row < height_;
}

void FastArea::releaseIfBoundTo(int mapNumber)
{
    // Unbinding through update lets the items leave with their events, so this must be called
    // before the map's store goes.
    if (view_ && map_ && map_->number == mapNumber)
        update(nullptr, nullptr, false, true);
}

FastAreaCell* FastArea::cellAt(int column, int row)
{
    return const_cast<FastAreaCell*>(std::as_const(*this).cellAt(column, row));
}

const FastAreaCell* FastArea::cellAt(int column, int row) const
{
    if (!cells_ || column < 0 || row < 0 || column >= width_ || row >= height_)
        return nullptr;
    // Cells are stored row by row: with a width of 10, column 3 of row 2 is index 23.
    return &cells_[static_cast<std::size_t>(column + row * width_)];
}

std::uint32_t FastArea::cellFlags(int column, int row) const
{
    const FastAreaCell* cell = cellAt(column, row);
    return cell ? cell->flags : 0;
}

bool FastArea::hasCellAt(float x, float y) const
{
    // The cast truncates towards zero before the shift: 2500.7 falls in column 2, and -0.5 still
    // counts as column 0.
    const FastAreaCell* cell = cellAt(static_cast<int>(x) >> cellShift, static_cast<int>(y) >> cellShift);
    return cell && cell->terrain[currentSlot_];
}

bool FastArea::isItemInLoadedCell(const Item* item) const
{
    if (!item || !currentItemStore || !cells_)
        return false;
    const std::int32_t x = currentItemStore->worldX(item);
    const std::int32_t y = currentItemStore->worldY(item);
    constexpr std::uint32_t wanted = FastAreaCell::flagLoaded | FastAreaCell::flagPhysics;
    return x >= 0 && y >= 0 && (cellFlags(x >> cellShift, y >> cellShift) & wanted) == wanted;
}

FastAreaCell* FastArea::getCellOfItem(const Item* item)
{
    if (!item || !currentItemStore || !cells_)
        return nullptr;
    const std::int32_t x = currentItemStore->worldX(item);
    const std::int32_t y = currentItemStore->worldY(item);
    if (x < 0 || y < 0)
        return nullptr;
    FastAreaCell* cell = cellAt(x >> cellShift, y >> cellShift);
    // The table is made only for a cell inside the grid, so the caller can file an entry in it at
    // once.
    if (cell && !cell->entries)
        createEntryTable((x >> cellShift) + (y >> cellShift) * width_);
    return cell;
}

void FastArea::createEntryTable(int index)
{
    FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
    // A released table is taken again before a new one is made: fresh memory costs page faults.
    if (!spareTables_.empty()) {
        cell.entries = std::move(spareTables_.back());
        spareTables_.pop_back();
    } else {
        cell.entries = std::make_unique<FastAreaEntry[]>(FastAreaCell::tableSize);
    }
    // Chains the free list 1, 2, 3 and so on, with -1 at the last slot. A spare table needs this
    // too, as its entries were reset on release.
    for (int slot = 1; slot < FastAreaCell::tableSize; ++slot)
        cell.entries[static_cast<std::size_t>(slot)].nextFree = slot + 1 < FastAreaCell::tableSize ? slot + 1 : -1;
    cell.freeEntry = 1;
    cell.usedEntries = 0;
    tableCells_.insert(tableCells_.begin(), index);
}

void FastArea::releaseEntryTable(int index)
{
    FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
    for (int slot = 1; cell.entries && slot < FastAreaCell::tableSize; ++slot) {
        FastAreaEntry& entry = cell.entries[static_cast<std::size_t>(slot)];
        Item* item = currentItemStore ? entry.getItem(*currentItemStore) : nullptr;
        if (item) {
            // The element must leave the draw list before it is deleted below, or the list would
            // keep a dangling pointer.
            if (entry.element && view_)
                view_->removeFromDrawList(entry.element);
            item->setFlags((item->flags() & ~(Item::flagShown | Item::flagInDrawList)) | 0xFFC00000u);
        }
        entry.dropLooseBody();
        delete entry.element;
        // Resetting each entry is what lets createEntryTable reuse the table like a new one.
        entry = FastAreaEntry{};
    }
    if (spareTables_.size() < maxSpareTables)
        spareTables_.push_back(std::move(cell.entries));
    // Frees the table when 16 spares are already kept; after the move above the pointer is null
    // anyway.
    cell.entries.reset();
    cell.freeEntry = -1;
    cell.usedEntries = 0;
    // The index must be listed here, since erasing the end iterator is undefined.
    tableCells_.erase(std::find(tableCells_.begin(), tableCells_.end(), index));
}

