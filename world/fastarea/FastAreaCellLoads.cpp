// FastArea: cell loads, synchronous or through the background loaders, and their requests.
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
#include "world/EnclosedSpaceLink.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/TerrainCell.h"

namespace {

// Calls visit with every record of the cell's sub-cell lists, compact first, that is neither
// dormant nor spanning.
// Compact records lying wholly inside an enclosed space are left out.
template <typename Visit> void forEachLoadableItem(MapItemStore& store, int column, int row, Visit visit)
{
    EnclosedSpaceLink* spaces = EnclosedSpaceLink::installed();
    for (ItemPagePool* pool : {&store.compact(), &store.full()})
        store.forEachInSubCell(*pool, column, row, [&](Item* item) {
            if (item->flags() & (Item::flagDormant | Item::flagSpansCells))
                return;
            // Full-pool items are visited even inside an enclosed space, and with no link
            // installed no compact item is left out either.
            if (spaces && pool == &store.compact() && spaces->enclosesCompactItem(*item))
                return;
            visit(item);
        });
}

} // namespace

// Loads the cell within the call, without a request. Column and row must already be folded and
// currentItemStore set, as neither is checked. flagLoaded goes up before enterCell, so whatever
// the entering items trigger finds the cell marked loaded.
void FastArea::loadCellSynchronously(int column, int row, FastAreaCell& cell)
{
    cell.flags &= ~(FastAreaCell::flagLoadPending | FastAreaCell::flagShowWhenLoaded);
    cell.flags |= FastAreaCell::flagLoaded;
    // Elements built for an earlier, cancelled load are kept rather than built again.
    attachBuiltElements(column, row, false);
    currentItemStore->enterCell(column, row);
}

// Holds the item's cell in the current slot wherever the view is, so that releaseStaleCells does
// not find it among the previous slot's cells. With 1024-unit cells an item at x = 2500, y = 700
// holds column 2, row 0.
void FastArea::keepCellOf(const Item* item)
{
    if (!item || !currentItemStore || !cells_)
        return;
    const std::int32_t x = currentItemStore->worldX(item);
    const std::int32_t y = currentItemStore->worldY(item);
    if (x < 0 || y < 0)
        return;
    const int column = x >> cellShift;
    const int row = y >> cellShift;
    const FastAreaCell* cell = cellAt(column, row);
    if (!cell)
        return;
    if (cell->flags & FastAreaCell::flagLoadPending)
        finishRequestsAt(column, row);
    takeIntoCurrentSlot(column + row * width_, column, row);
}

void FastArea::finishAllRequests()
{
    // Finishing makes items enter, whose handlers may destroy or move items of a cell still
    // loading: the requests not finished yet stay in their lists, where cancelCellBuilds finds them.
    for (RequestList* list : {&queued_, &selected_, &ready_}) {
        while (!list->empty()) {
            std::unique_ptr<FastAreaCellRequest> request = std::move(list->front());
            // The emptied pointer leaves the list before finishRequest runs, because
            // cancelCellBuilds reads through the pointers it finds there and must not meet a null
            // one.
            list->erase(list->begin());
            finishRequest(*request);
        }
    }
}

// Requests keep unfolded coordinates, so both sides are folded before comparing: on a wrapping map
// 8 columns wide, a request for column -1 answers a call for column 7. Each list gives up at most
// one request per call.
void FastArea::finishRequestsAt(int column, int row)
{
    int wantedColumn = column;
    int wantedRow = row;
    fold(wantedColumn, wantedRow);
    for (RequestList* list : {&queued_, &selected_, &ready_}) {
        auto found = std::find_if(list->begin(), list->end(), [&](const auto& request) {
            int c = request->column;
            int r = request->row;
            fold(c, r);
            return c == wantedColumn && r == wantedRow;
        });
        if (found == list->end())
            continue;
        std::unique_ptr<FastAreaCellRequest> request = std::move(*found);
        list->erase(found);
        finishRequest(*request);
    }
}

// Drops only the loader work. The request stays listed and the cell keeps flagLoadPending, so the
// load still completes; with its counters at zero, processRequests can pick it up.
void FastArea::cancelCellBuilds(const FastAreaCell* cell)
{
    if (!cell || !(cell->flags & FastAreaCell::flagLoadPending))
        return;
    for (RequestList* list : {&queued_, &selected_, &ready_}) {
        for (auto& request : *list) {
            if (request->cell != cell)
                continue;
            BackgroundLoader::cancelBatch(&request->pendingMeshLoads, &request->pendingElementBuilds);
            // No loader names the counters any more; the missing elements are built when shown.
            request->pendingMeshLoads.store(0);
            request->pendingElementBuilds.store(0);
        }
    }
}

// The caller must make sure no load is pending, or the cell gets a second request. Without a
// store, or off the grid, the request stays queued with zero counters for processRequests to take
// up.
void FastArea::queueCellLoad(int column, int row, FastAreaCell& cell)
{
    auto owned = std::make_unique<FastAreaCellRequest>();
    FastAreaCellRequest& request = *owned;
    request.column = column;
    request.row = row;
    request.cell = &cell;
    // The lists hold pointers, so passing a request from list to list leaves it in place and the
    // counter addresses given to the loaders stay valid.
    queued_.push_back(std::move(owned));
    cell.flags |= FastAreaCell::flagLoadPending;
    MapItemStore* store = currentItemStore;
    int foldedColumn = column;
    int foldedRow = row;
    if (!store || !fold(foldedColumn, foldedRow))
        return;
    std::vector<BackgroundLoader::InstanceOrder> builds;
    forEachLoadableItem(*store, foldedColumn, foldedRow, [&](Item* item) {
        FastAreaEntry* entry = store->getFastAreaEntry(item);
        if (!entry)
            entry = store->takeEntry(item);
        // The order carries the address of the entry's element pointer, so the entry must stay
        // where it is until the build is done or cancelled.
        if (entry && !entry->element)
            builds.push_back({&entry->element, item->appearance()});
    });
    // The cell's builds are counted and queued together, each loader woken once.
    BackgroundLoader::queueInstanceRequests(builds, &request.pendingMeshLoads, &request.pendingElementBuilds);
}

void FastArea::attachBuiltElements(int column, int row, bool traceMissing)
{
    forEachLoadableItem(*currentItemStore, column, row, [&](Item* item) {
        FastAreaEntry* entry = currentItemStore->getFastAreaEntry(item);
        if (!entry)
            return;
        if (entry->element && !entry->element->item)
            entry->element->item = item;
        else if (!entry->element && traceMissing)
            logMessage("fast area: no element for appearance %d of type %d in cell %d,%d\n",
                       static_cast<int>(item->appearance()), static_cast<int>(item->type()), column, row);
    });
}

// flagLoadPending decides the outcome. Still set, the cell is taken, its items enter and it is
// shown if that was asked for; cleared beforehand, as releaseStaleCells does, only the loader work
// is cancelled. The caller must have taken the request out of its list first.
void FastArea::finishRequest(FastAreaCellRequest& request)
{
    // Nothing queued by this request is left at the loaders, nor being worked on, after these.
    BackgroundLoader::cancelBatch(&request.pendingMeshLoads, &request.pendingElementBuilds);
    FastAreaCell& cell = *request.cell;
    MapItemStore* store = currentItemStore;
    int column = request.column;
    int row = request.row;
    if ((cell.flags & FastAreaCell::flagLoadPending) && store && fold(column, row)) {
        cell.flags &= ~FastAreaCell::flagLoadPending;
        // The index needs the folded pair, while the unfolded one is passed along to name the copy
        // of the cell the refresh pass saw.
        takeIntoCurrentSlot(column + row * width_, request.column, request.row);
        // Builds cut short by the cancel are not failures: only a completed load traces.
        attachBuiltElements(column, row, request.pendingElementBuilds.load() == 0);
        if (!(cell.flags & FastAreaCell::flagLoaded)) {
            cell.flags |= FastAreaCell::flagLoaded;
            store->enterCell(column, row);
        }
        if ((cell.flags & FastAreaCell::flagShowWhenLoaded) && !(cell.flags & FastAreaCell::flagShown)) {
            cell.flags |= FastAreaCell::flagShown;
            store->showCell(column, row);
        }
        syncTerrainFlags(cell);
        if (TerrainCell* terrain = cell.terrain[currentSlot_])
            updateTerrainLevel(*terrain);
    }
    cell.flags &= ~(FastAreaCell::flagLoadPending | FastAreaCell::flagShowWhenLoaded);
}

// Moves the requests on by one step: at most one goes from queued_ to selected_, the selected ones
// with no builds left go to ready_, and at most one live load is completed, which spreads the work
// of entering items over several calls.
void FastArea::processRequests()
{
    if (!view_)
        return;
    auto best = queued_.end();
    float bestDistance = std::numeric_limits<float>::max();
    for (auto it = queued_.begin(); it != queued_.end(); ++it) {
        FastAreaCellRequest& request = **it;
        const float dx = cellCentre(request.column) - view_->target().x;
        const float dy = cellCentre(request.row) - view_->target().y;
        request.distance = std::sqrt(dx * dx + dy * dy);
        // A request with builds outstanding is passed over however near it is: one at 500 with 3
        // builds left loses to one at 1500 with none. At equal distances the earlier queued one
        // wins.
        if (request.pendingElementBuilds.load() == 0 && request.distance < bestDistance) {
            bestDistance = request.distance;
            best = it;
        }
    }
    if (best != queued_.end()) {
        selected_.push_back(std::move(*best));
        queued_.erase(best);
    }
    for (auto it = selected_.begin(); it != selected_.end();) {
        if ((*it)->pendingElementBuilds.load() == 0) {
            ready_.push_back(std::move(*it));
            it = selected_.erase(it);
        } else {
            ++it;
        }
    }
    finishNextReady();
}

bool FastArea::finishNextReady()
{
    while (!ready_.empty()) {
        std::unique_ptr<FastAreaCellRequest> request = std::move(ready_.front());
        ready_.erase(ready_.begin());
        // Read first, since finishRequest clears the flag. Dropped requests do not use up the
        // call: the loop goes on until a live one is finished.
        const bool live = request->cell->flags & FastAreaCell::flagLoadPending;
        // A dropped request still has its loader work cancelled before it is deleted.
        finishRequest(*request);
        if (live)
            return true;
    }
    return false;
}
