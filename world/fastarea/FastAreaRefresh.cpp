// FastArea: the refresh passes that follow the view, the view's footprint of cells, and the
// release of the cells a pass no longer holds.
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
#include "world/Type.h"
#include "world/fastarea/TerrainCell.h"

namespace {

// A ring cell is kept when its centre lies within this squared distance of the target.
constexpr float ringRadiusSquared = 8388608.0f;

} // namespace

// A point is inside when it lies on or to the right of every edge, so the polygon must be convex
// and run clockwise with y upwards. For the edge (0,0) to (0,10) the normal is (10,0): x = 3 gives
// 30 and passes, x = -3 gives -30 and fails.
bool FastArea::FootprintPolygon::contains(float x, float y) const
{
    // Without edges the loop would reject nothing and every point would count as inside.
    if (normals.empty())
        return false;
    // Not a number on either side counts as outside.
    for (std::size_t k = 0; k < normals.size(); ++k)
        if (!((x - points[k].x) * normals[k].x + (y - points[k].y) * normals[k].y >= 0.0f))
            return false;
    return true;
}

// Widens a closed clockwise polygon by one cell towards lower x and y, so that testing a cell's
// low corner tells whether the cell reaches into the polygon. With 1024-unit cells the square from
// 0 to 1000 becomes the one from -1024 to 1000: the cell starting at 0 passes, the one starting at
// 1024 does not.
FastArea::FootprintPolygon FastArea::growFootprint(const std::vector<Vector3>& closedPoints)
{
    FootprintPolygon grown;
    if (closedPoints.size() < 3)
        return grown;
    const std::size_t n = closedPoints.size() - 1;
    auto sign = [](float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); };
    constexpr float side = static_cast<float>(cellSize);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& p = closedPoints[i];
        const Vector3& before = closedPoints[i == 0 ? n - 1 : i - 1];
        const Vector3& after = closedPoints[i + 1];
        const int inX = sign(p.x - before.x);
        const int inY = sign(p.y - before.y);
        const int outX = sign(after.x - p.x);
        const int outY = sign(after.y - p.y);
        // An edge's shift depends on its direction alone. One going up has the inside to its right
        // and moves left by a cell; one going left has the inside above it and moves down; one
        // going up and left does both. The opposite directions stay put, as a low corner beyond
        // them is already outside.
        const float enterY = (inX < 0 || (inX == 0 && inY < 0)) ? -side : 0.0f;
        const float enterX = (inY > 0 || (inY == 0 && inX < 0)) ? -side : 0.0f;
        const float leaveY = (outX < 0 || (outX == 0 && outY > 0)) ? -side : 0.0f;
        const float leaveX = (outY > 0 || (outY == 0 && outX > 0)) ? -side : 0.0f;
        if (enterX != leaveX || enterY != leaveY) {
            grown.points.emplace_back(p.x + enterX, p.y + enterY, 0.0f);
            // The two shifts are opposite corners of a cell-sized square here, so the corner
            // passed clockwise between them goes in as well: from (0, 0) to (-side, -side) by way
            // of (0, -side). Without it the outline would cut across and lose cells.
            if (enterX != leaveX && enterY != leaveY)
                grown.points.emplace_back(p.x + (leaveY == 0.0f ? -side : 0.0f), p.y + leaveX, 0.0f);
        }
        grown.points.emplace_back(p.x + leaveX, p.y + leaveY, 0.0f);
    }
    const std::size_t m = grown.points.size();
    grown.points.push_back(grown.points.front());
    bool hasExtent = false;
    for (std::size_t k = 0; k < m; ++k) {
        const float dx = grown.points[k + 1].x - grown.points[k].x;
        const float dy = grown.points[k + 1].y - grown.points[k].y;
        grown.normals.emplace_back(dy, -dx, 0.0f);
        hasExtent = hasExtent || dx != 0.0f || dy != 0.0f;
    }
    // Every point the same: a polygon that holds nothing rather than one whose edges test nothing.
    if (!hasExtent)
        return FootprintPolygon{};
    return grown;
}

// Gives the range of cells to walk and, for camera modes 1 and 2, the two polygons that narrow it:
// inner for cells in view, outer for terrain only. view_ must be set.
FastArea::ViewFootprint FastArea::viewFootprint() const
{
    ViewFootprint footprint;
    const Vector3& target = view_->target();
    footprint.targetColumn = truncateToInt32(target.x) >> cellShift;
    footprint.targetRow = truncateToInt32(target.y) >> cellShift;
    if (view_->cameraMode() != 1 && view_->cameraMode() != 2) {
        // Without orientation: the square of cells around the target's, all in view.
        const float scale = view_->scaleFactor();
        // A scale of 0.25 gives n = 4, a square of 9 by 9 cells; a scale of 2 truncates to 0 and
        // is raised to 1, so the target's neighbours are still covered.
        const int n = std::max(1, truncateToInt32(1.0f / (scale > 0.0f ? scale : 1.0f)));
        footprint.firstColumn = footprint.targetColumn - n;
        footprint.lastColumn = footprint.targetColumn + n;
        footprint.firstRow = footprint.targetRow - n;
        footprint.lastRow = footprint.targetRow + n;
        clampToGrid(footprint);
        return footprint;
    }
    footprint.polygons = true;
    const Vector3 c[4] = {view_->getFrustumCorner(0), view_->getFrustumCorner(1), view_->getFrustumCorner(2),
                          view_->getFrustumCorner(3)};
    const Vector3 eye = view_->getFrustumCorner(4);
    std::vector<Vector3> far;
    const float pitch = view_->pitch();
    if (pitch == 0.0f) {
        far = {c[3], c[2], eye};
    } else {
        // Turned upside down behind a target, the far plane's corners run the other way round.
        const bool reversed = camera_ && camera_->followsTarget() && view_->roll() >= 3.1415927f;
        // The order of the corners matters, not only the set: contains takes the inside to be on
        // the right of each edge, so a ring running the other way would shut out its own interior.
        if (pitch < 0.0f)
            far = reversed ? std::vector<Vector3>{c[2], c[1], c[0], c[3]} : std::vector<Vector3>{c[3], c[0], c[1], c[2]};
        else
            far = reversed ? std::vector<Vector3>{c[1], c[2], c[3], c[0]} : std::vector<Vector3>{c[0], c[3], c[2], c[1]};
        const Vector3 along = far[1] - far[0];
        const Vector3 toEye = eye - far[0];
        // A negative product means the eye lies back beyond far[0] along the first edge, so the
        // ring is extended to it. With far[0] = (0,0), far[1] = (0,1000) and the eye at (500,-200)
        // the product is -200000 and the eye becomes a fifth point.
        if (along.x * toEye.x + along.y * toEye.y < 0.0f)
            far.push_back(eye);
    }
    const float middleShare = view_->middleClip() / view_->farClip();
    std::vector<Vector3> middle;
    // The middle polygon is the far one shrunk towards the eye: with clips of 2000 and 8000 a
    // point 4000 from the eye moves to 1000 from it. The eye itself, when in the ring, stays where
    // it is.
    for (const Vector3& p : far)
        middle.push_back(eye + (p - eye) * middleShare);
    // The rings are closed only now; closed earlier, far would have passed its repeated point on
    // to middle, which would then get it twice.
    far.push_back(far.front());
    middle.push_back(middle.front());
    footprint.inner = growFootprint(middle);
    footprint.outer = growFootprint(far);

    float minX = eye.x;
    float maxX = eye.x;
    float minY = eye.y;
    float maxY = eye.y;
    for (const Vector3& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    footprint.firstColumn = truncateToInt32(minX) >> cellShift;
    footprint.lastColumn = truncateToInt32(maxX) >> cellShift;
    footprint.firstRow = truncateToInt32(minY) >> cellShift;
    footprint.lastRow = truncateToInt32(maxY) >> cellShift;
    clampToGrid(footprint);
    return footprint;
}

void FastArea::clampToGrid(ViewFootprint& footprint) const
{
    auto clamp = [this](int target, int size, int& first, int& last) {
        // Without wrapping, a view wholly off the grid leaves first greater than last, and the
        // refresh loops then run over nothing.
        if (!folds()) {
            first = std::max(first, 0);
            last = std::min(last, size - 1);
            return;
        }
        // However far the view reaches, each cell is met once, in the copy nearest the target.
        first = std::max(first, target - size / 2);
        last = std::min(last, first + size - 1);
    };
    clamp(footprint.targetColumn, width_, footprint.firstColumn, footprint.lastColumn);
    clamp(footprint.targetRow, height_, footprint.firstRow, footprint.lastRow);
}

// Takes the cells the view needs into the current slot and brings their flags up to date: first
// the footprint, then the ring, then the cells of kept items. With async the missing loads are
// queued and shown later; without it they are completed before the call returns. The view, the
// store and the cells must exist.
void FastArea::refresh(bool async)
{
    busy_ = true;
    MapItemStore* store = currentItemStore;
    const ViewFootprint footprint = viewFootprint();
    const int cx = footprint.targetColumn;
    const int cy = footprint.targetRow;
    int targetColumn = cx;
    int targetRow = cy;
    fold(targetColumn, targetRow);
    // Cells in view or terrain-only get their level of detail once the pass has placed every
    // terrain object.
    std::vector<int> placed;
    for (int j = footprint.firstRow; j <= footprint.lastRow; ++j) {
        for (int i = footprint.firstColumn; i <= footprint.lastColumn; ++i) {
            int column = i;
            int row = j;
            if (!fold(column, row))
                continue;
            const float cornerX = static_cast<float>(i) * cellSize;
            const float cornerY = static_cast<float>(j) * cellSize;
            // The target's own cell counts as in view even when the polygons miss it. The
            // comparison uses folded coordinates on both sides, while the corners keep the
            // unfolded i and j to match the view's position.
            const bool inView = !footprint.polygons || (column == targetColumn && row == targetRow) ||
                                footprint.inner.contains(cornerX, cornerY);
            if (!inView && !footprint.outer.contains(cornerX, cornerY))
                continue;
            const int index = column + row * width_;
            FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
            // Terrain-only cells are taken too, since releaseStaleCells drops whatever is still
            // listed under the previous slot.
            const Taken taken = takeIntoCurrentSlot(index, i, j);
            placed.push_back(index);
            // A new terrain object has its tables already; one kept from the previous pass was
            // not followed by the markers' changes unless its cell was shown.
            bool needsWater = taken == Taken::Kept && !(cell.flags & FastAreaCell::flagShown);
            if (!inView) {
                // Terrain only: the cell's items stay as they are.
            } else if (async) {
                if (cell.flags & FastAreaCell::flagLoadPending) {
                    needsWater = !(cell.flags & FastAreaCell::flagShowWhenLoaded);
                    cell.flags |= FastAreaCell::flagShowWhenLoaded;
                } else if (!(cell.flags & FastAreaCell::flagShown)) {
                    if (cell.flags & FastAreaCell::flagLoaded) {
                        cell.flags |= FastAreaCell::flagShown;
                        store->showCell(column, row);
                    } else {
                        queueCellLoad(i, j, cell);
                        cell.flags |= FastAreaCell::flagShowWhenLoaded;
                    }
                }
            } else {
                if (cell.flags & FastAreaCell::flagLoadPending)
                    finishRequestsAt(column, row);
                // The flags are read afresh after finishRequestsAt, which may already have loaded
                // the cell and even shown it.
                if (!(cell.flags & FastAreaCell::flagLoaded)) {
                    loadCellSynchronously(column, row, cell);
                    needsWater = true;
                }
                if (!(cell.flags & FastAreaCell::flagShown)) {
                    cell.flags |= FastAreaCell::flagShown;
                    store->showCell(column, row);
                }
            }
            if (needsWater && taken != Taken::Created)
                refreshWater(*cell.terrain[currentSlot_]);
        }
    }
    // The ring around the target: loaded, never shown.
    for (int j = cy - 2; j <= cy + 2; ++j) {
        for (int i = cx - 2; i <= cx + 2; ++i) {
            int column = i;
            int row = j;
            if (!fold(column, row))
                continue;
            const float dx = cellCentre(i) - view_->target().x;
            const float dy = cellCentre(j) - view_->target().y;
            // The limit is 8 * 1024 * 1024. With the target at a cell's centre the farthest corner
            // cells lie exactly on it and all 25 stay; with the target at the cell's low corner,
            // the cell two columns and one row up has 8.5 * 1024 * 1024 and is left out.
            if (dx * dx + dy * dy > ringRadiusSquared)
                continue;
            const int index = column + row * width_;
            const Taken taken = takeIntoCurrentSlot(index, i, j);
            // Cells already taken in this pass keep the state given above; going on would hide the
            // ones in view.
            if (taken == Taken::Already)
                continue;
            FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
            if (async) {
                // A cell kept from the last pass keeps its state; only a new one starts loading.
                if (taken == Taken::Created && !(cell.flags & FastAreaCell::flagLoaded) &&
                    !(cell.flags & FastAreaCell::flagLoadPending))
                    queueCellLoad(i, j, cell);
                // A load still outstanding from when the cell was in view no longer shows it.
                cell.flags &= ~FastAreaCell::flagShowWhenLoaded;
            } else {
                if (cell.flags & FastAreaCell::flagLoadPending)
                    finishRequestsAt(column, row);
                if (!(cell.flags & FastAreaCell::flagLoaded)) {
                    loadCellSynchronously(column, row, cell);
                    if (taken != Taken::Created)
                        refreshWater(*cell.terrain[currentSlot_]);
                }
            }
            // A cell that has left the view but is still in the ring is hidden while its items
            // stay loaded.
            if (cell.flags & FastAreaCell::flagShown) {
                cell.flags &= ~FastAreaCell::flagShown;
                store->hideCell(column, row);
            }
        }
    }
    if (keptItemsSource_ && (gameMode() == 1 || gameMode() == 3))
        for (const Item* item : keptItemsSource_())
            keepCellOf(item);
    // Runs after the ring and the kept items, so that the terrain flags follow the final cell
    // flags of every cell in the slot.
    for (const auto& terrain : slotCells_[currentSlot_])
        syncTerrainFlags(cells_[static_cast<std::size_t>(terrain->column() + terrain->row() * width_)]);
    for (int index : placed)
        updateTerrainLevel(*cells_[static_cast<std::size_t>(index)].terrain[currentSlot_]);
    busy_ = false;
}

// Undoes the cells left in the previous slot in the reverse order of loading: cancel, hide, leave,
// then free the terrain. It belongs after the pass has taken what it keeps, since any cell still
// listed here loses its state.
void FastArea::releaseStaleCells()
{
    MapItemStore* store = currentItemStore;
    std::vector<std::unique_ptr<TerrainCell>> stale;
    // The list is emptied first, so that hideCell and leaveCell cannot disturb the loop, while the
    // terrain objects live on in stale until the cells' pointers to them are null.
    stale.swap(slotCells_[previousSlot_]);
    for (const auto& terrain : stale) {
        const int column = terrain->column();
        const int row = terrain->row();
        FastAreaCell& cell = cells_[static_cast<std::size_t>(column + row * width_)];
        if (cell.flags & FastAreaCell::flagLoadPending) {
            // The request now only cancels its loader work: the items never enter.
            cell.flags &= ~FastAreaCell::flagLoadPending;
            finishRequestsAt(column, row);
        }
        cell.flags &= ~(FastAreaCell::flagLoadPending | FastAreaCell::flagShowWhenLoaded);
        if (cell.flags & FastAreaCell::flagShown) {
            cell.flags &= ~FastAreaCell::flagShown;
            store->hideCell(column, row);
        }
        if (cell.flags & FastAreaCell::flagLoaded) {
            cell.flags &= ~FastAreaCell::flagLoaded;
            store->leaveCell(column, row);
            terrain->releaseMesh();
        }
        cell.flags &= ~FastAreaCell::flagPhysics;
        terrain->flags &= ~(TerrainCell::FlagShown | TerrainCell::FlagLoaded | TerrainCell::FlagPhysics);
        cell.terrain[previousSlot_] = nullptr;
    }
    stale.clear();
    // A copy is walked because releasing tables may change tableCells_ during the loop.
    std::vector<int> tables = tableCells_;
    for (int index : tables) {
        const FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
        if (!cell.entries || cell.terrain[0] || cell.terrain[1] || cell.terrain[2])
            continue;
        dropUnreachedSpanningItems(index);
        // Checked after the spanning items are dropped, as they hold entries too; a table with an
        // entry still in use is kept for a later call.
        if (cell.usedEntries == 0)
            releaseEntryTable(index);
    }
}
