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
#include "world/Type.h"
#include "world/fastarea/TerrainCell.h"

FastArea* fastArea = nullptr;
MapItemStore* currentItemStore = nullptr;

namespace {

// A ring cell is kept when its centre lies within this squared distance of the target.
constexpr float ringRadiusSquared = 8388608.0f;

// The world coordinate of the centre of the cell column or row, in floats however far out.
float cellCentre(int cell)
{
    return (static_cast<float>(cell) + 0.5f) * static_cast<float>(FastArea::cellSize);
}

// Calls visit with every record of the cell's sub-cell lists, compact first, that is neither
// dormant nor spanning.
template <typename Visit> void forEachLoadableItem(MapItemStore& store, int column, int row, Visit visit)
{
    for (ItemPagePool* pool : {&store.compact(), &store.full()})
        store.forEachInSubCell(*pool, column, row, [&](Item* item) {
            if (!(item->flags() & (Item::flagDormant | Item::flagSpansCells)))
                visit(item);
        });
}

} // namespace

bool FastArea::FootprintPolygon::contains(float x, float y) const
{
    if (normals.empty())
        return false;
    // Not a number on either side counts as outside.
    for (std::size_t k = 0; k < normals.size(); ++k)
        if (!((x - points[k].x) * normals[k].x + (y - points[k].y) * normals[k].y >= 0.0f))
            return false;
    return true;
}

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
        const float enterY = (inX < 0 || (inX == 0 && inY < 0)) ? -side : 0.0f;
        const float enterX = (inY > 0 || (inY == 0 && inX < 0)) ? -side : 0.0f;
        const float leaveY = (outX < 0 || (outX == 0 && outY > 0)) ? -side : 0.0f;
        const float leaveX = (outY > 0 || (outY == 0 && outX > 0)) ? -side : 0.0f;
        if (enterX != leaveX || enterY != leaveY) {
            grown.points.emplace_back(p.x + enterX, p.y + enterY, 0.0f);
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
    finishAllRequests();
    // The bound map may be gone already: only the fast area's own state is freed.
    for (int index : tableCells_) {
        FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
        for (int slot = 1; cell.entries && slot < FastAreaCell::tableSize; ++slot)
            delete cell.entries[static_cast<std::size_t>(slot)].element;
    }
    emptyAllSpans(false);
    deleteTerrainCells();
    if (view_)
        currentItemStore = nullptr;
    if (fastArea == this)
        fastArea = nullptr;
}

bool FastArea::savedGameLoading() const
{
    return map_ && map_->context().savedGameLoading && *map_->context().savedGameLoading;
}

int FastArea::gameMode() const
{
    const int* mode = map_ ? map_->context().gameMode : nullptr;
    return mode ? *mode : 0;
}

void FastArea::update(WorldView* view, GameMap* map, bool force, bool run)
{
    if (view != view_) {
        reloadPending_ = true;
        finishAllRequests();
        if (view_)
            unbindGrid();
        deleteTerrainCells();
        view_ = view;
        map_ = view ? map : nullptr;
        lastYaw_ = 0.0f;
        lastPitch_ = 0.0f;
        lastViewScale_ = 1.0f;
        currentSlot_ = 0;
        previousSlot_ = 1;
        if (!view_ || !map_ || !map_->itemStore()) {
            if (currentItemStore)
                currentItemStore->setView(nullptr);
            currentItemStore = nullptr;
            view_ = nullptr;
            map_ = nullptr;
            return;
        }
        bind(view_, map_);
        force = true;
    }
    if (!view_)
        return;
    if (run) {
        processRequests();
        const bool moved = !(view_->target() == lastTarget_) || view_->pitch() != lastPitch_ ||
                           view_->yaw() != lastYaw_ || view_->scaleFactor() != lastViewScale_;
        if (force || moved) {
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
    if (gameMode() == 1 && !savedGameLoading() && currentItemStore)
        currentItemStore->processEntered();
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

void FastArea::bind(WorldView* view, GameMap* map)
{
    width_ = static_cast<int>(map->terrain().width) >> 3;
    height_ = static_cast<int>(map->terrain().height) >> 3;
    cells_ = std::make_unique<FastAreaCell[]>(static_cast<std::size_t>(std::max(0, width_ * height_)));
    currentItemStore = map->itemStore();
    currentItemStore->setView(view);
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
    for (std::int32_t link : remaining) {
        Item* item = store->recordAtLink(link);
        if (Item::isLive(item) && (item->flags() & Item::flagShown))
            store->removeFromFastArea(item, true);
    }
    while (!tableCells_.empty())
        releaseEntryTable(tableCells_.front());
    cells_.reset();
    width_ = 0;
    height_ = 0;
}

bool FastArea::folds() const
{
    return (map_->flags & GameMap::FlagWraps) && gameMode() == 1 && width_ > 0 && height_ > 0;
}

void FastArea::wrapIntoGrid(int& column, int& row) const
{
    column = TerrainCell::foldInto(column, width_);
    row = TerrainCell::foldInto(row, height_);
}

bool FastArea::fold(int& column, int& row) const
{
    if (folds())
        wrapIntoGrid(column, row);
    return column >= 0 && row >= 0 && column < width_ && row < height_;
}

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
        auto found = std::find_if(previous.begin(), previous.end(), [&](const auto& t) { return t.get() == held; });
        terrain = std::move(*found);
        previous.erase(found);
        if (terrain->placedColumn() != column || terrain->placedRow() != row)
            terrain->moveTo(column, row);
    } else {
        terrain = makeTerrainCell(column, row);
        refreshWater(*terrain);
        taken = Taken::Created;
    }
    cell.terrain[currentSlot_] = terrain.get();
    slotCells_[currentSlot_].insert(slotCells_[currentSlot_].begin(), std::move(terrain));
    return taken;
}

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
                if (std::fabs(x - (originX + cellSize / 2)) > cellSize || std::fabs(y - (originY + cellSize / 2)) > cellSize)
                    return;
                const std::uint16_t tag = marker->tag();
                const float h = z - defaultWater;
                const float w = static_cast<float>(tag & 0xfffu) - defaultWave;
                const int a0 = -static_cast<int>(std::trunc(-0.5f - (x - originX) / 128.0f));
                const int b0 = -static_cast<int>(std::trunc(-0.5f - (y - originY) / 128.0f));
                for (int a = std::max(0, a0 - 4); a <= std::min(tiles - 1, a0 + 4); ++a) {
                    for (int b = std::max(0, b0 - 4); b <= std::min(tiles - 1, b0 + 3); ++b) {
                        const int t = a * tiles + b;
                        if (fixed[t])
                            continue;
                        terrain.flags |= TerrainCell::FlagWaterMarker;
                        if (tag & 0x1000u)
                            terrain.flags |= TerrainCell::FlagMarkedWater;
                        const float d = std::hypot(x - (originX + 128.0f * a), y - (originY + 128.0f * b));
                        if (d == 0.0f) {
                            terrain.waterHeight[t] = h;
                            terrain.waveAmplitude[t] = w;
                            distance[t] = 0.0f;
                            continue;
                        }
                        const float weight = distance[t] / (d + distance[t]);
                        terrain.waterHeight[t] += (h - terrain.waterHeight[t]) * weight;
                        terrain.waveAmplitude[t] =
                            std::max(0.0f, terrain.waveAmplitude[t] + (w - terrain.waveAmplitude[t]) * weight);
                        distance[t] = std::min(distance[t], d);
                    }
                }
                const std::uint32_t attribute = (tag >> 13) & 3u;
                terrain.flags = (terrain.flags & ~TerrainCell::AttributeMask) | (attribute << 4);
                if (Element* shown = terrain.displayElement())
                    shown->flags = (shown->flags & ~0x180u) | (attribute << 7);
                if (!(tag & 0x8000u))
                    return;
                terrain.flags |= TerrainCell::FlagFixedRectangle;
                const auto sides = static_cast<std::uint32_t>(store->getProperty(marker, propertyRectangle));
                int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
                if (sides == 0) {
                    if (static_cast<int>(x) >> cellShift == column && static_cast<int>(y) >> cellShift == row)
                        x1 = y1 = tiles;
                } else {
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
                        terrain.waterHeight[t] = z;
                        terrain.waveAmplitude[t] = static_cast<float>(tag & 0xfffu);
                    }
            });
        }
    }
    for (int t = 0; t < tiles * tiles; ++t) {
        if (fixed[t])
            continue;
        const float f = (reach - distance[t]) / reach;
        const float s = f < 0.0f ? 0.0f : std::sqrt(f);
        terrain.waterHeight[t] = s * terrain.waterHeight[t] + defaultWater;
        terrain.waveAmplitude[t] = s * terrain.waveAmplitude[t] + defaultWave;
    }
}

void FastArea::refreshWaterAt(float x, float y)
{
    if (TerrainCell* terrain = getTerrainCell(static_cast<int>(x) >> cellShift, static_cast<int>(y) >> cellShift))
        refreshWater(*terrain);
}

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
    for (int row = (ty - side(16) + 1) >> 3; row <= (ty + side(24) + 1) >> 3; ++row)
        for (int column = (tx - side(0) + 1) >> 3; column <= (tx + side(8) + 1) >> 3; ++column)
            if (cellAt(column, row))
                refreshWaterAt(static_cast<float>(column * cellSize), static_cast<float>(row * cellSize));
}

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
    map_->cellUnderConstruction = nullptr;
}

void FastArea::deleteTerrainCells()
{
    for (auto& list : slotCells_)
        list.clear();
    meshCache_.clear();
}

TerrainCell* FastArea::getTerrainCell(int column, int row) const
{
    const FastAreaCell* cell = cellAt(column, row);
    return cell ? cell->terrain[currentSlot_] : nullptr;
}

int FastArea::activateCells(float x0, float y0, float x1, float y1, bool force)
{
    if (!cells_)
        return 0;
    const int columnFrom = truncateToInt32(std::min(x0, x1)) >> cellShift;
    int columnTo = truncateToInt32(std::max(x0, x1)) >> cellShift;
    const int rowFrom = truncateToInt32(std::min(y0, y1)) >> cellShift;
    int rowTo = truncateToInt32(std::max(y0, y1)) >> cellShift;
    // Folded on a wrapping map whatever the game mode; no cell is met twice.
    const bool wraps = map_->flags & GameMap::FlagWraps;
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
                return 0;
            FastAreaCell& cell = cells_[static_cast<std::size_t>(column + row * width_)];
            if (!(cell.flags & FastAreaCell::flagLoaded))
                return 0;
            TerrainCell* terrain = cell.terrain[currentSlot_];
            if (!terrain)
                continue;
            terrain->buildCollision();
            if ((terrain->flags & TerrainCell::FlagPhysics) && !force)
                continue;
            // The store's items get their bodies once the physics system exists.
            terrain->flags |= TerrainCell::FlagPhysics;
            cell.flags |= FastAreaCell::flagPhysics;
        }
    }
    return 1;
}

void FastArea::activateTerrainPhysics(TerrainCell& terrain)
{
    busy_ = true;
    terrain.buildCollision();
    terrain.flags |= TerrainCell::FlagPhysics;
    if (FastAreaCell* cell = cellAt(terrain.column(), terrain.row()); cell && cell->terrain[currentSlot_] == &terrain)
        cell->flags |= FastAreaCell::flagPhysics;
    busy_ = false;
}

void FastArea::loadCellSynchronously(int column, int row, FastAreaCell& cell)
{
    cell.flags &= ~(FastAreaCell::flagLoadPending | FastAreaCell::flagShowWhenLoaded);
    cell.flags |= FastAreaCell::flagLoaded;
    // Elements built for an earlier, cancelled load are kept rather than built again.
    attachBuiltElements(column, row, false);
    currentItemStore->enterCell(column, row);
}

FastArea::ViewFootprint FastArea::viewFootprint() const
{
    ViewFootprint footprint;
    const Vector3& target = view_->target();
    footprint.targetColumn = truncateToInt32(target.x) >> cellShift;
    footprint.targetRow = truncateToInt32(target.y) >> cellShift;
    if (view_->cameraMode() != 1 && view_->cameraMode() != 2) {
        // Without orientation: the square of cells around the target's, all in view.
        const float scale = view_->scaleFactor();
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
        if (pitch < 0.0f)
            far = reversed ? std::vector<Vector3>{c[2], c[1], c[0], c[3]} : std::vector<Vector3>{c[3], c[0], c[1], c[2]};
        else
            far = reversed ? std::vector<Vector3>{c[1], c[2], c[3], c[0]} : std::vector<Vector3>{c[0], c[3], c[2], c[1]};
        const Vector3 along = far[1] - far[0];
        const Vector3 toEye = eye - far[0];
        if (along.x * toEye.x + along.y * toEye.y < 0.0f)
            far.push_back(eye);
    }
    const float middleShare = view_->middleClip() / view_->farClip();
    std::vector<Vector3> middle;
    for (const Vector3& p : far)
        middle.push_back(eye + (p - eye) * middleShare);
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
            const bool inView = !footprint.polygons || (column == targetColumn && row == targetRow) ||
                                footprint.inner.contains(cornerX, cornerY);
            if (!inView && !footprint.outer.contains(cornerX, cornerY))
                continue;
            const int index = column + row * width_;
            FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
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
            if (dx * dx + dy * dy > ringRadiusSquared)
                continue;
            const int index = column + row * width_;
            const Taken taken = takeIntoCurrentSlot(index, i, j);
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
            if (cell.flags & FastAreaCell::flagShown) {
                cell.flags &= ~FastAreaCell::flagShown;
                store->hideCell(column, row);
            }
        }
    }
    if (keptItemsSource_ && (gameMode() == 1 || gameMode() == 3))
        for (const Item* item : keptItemsSource_())
            keepCellOf(item);
    for (const auto& terrain : slotCells_[currentSlot_])
        syncTerrainFlags(cells_[static_cast<std::size_t>(terrain->column() + terrain->row() * width_)]);
    for (int index : placed)
        updateTerrainLevel(*cells_[static_cast<std::size_t>(index)].terrain[currentSlot_]);
    busy_ = false;
}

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

void FastArea::releaseStaleCells()
{
    MapItemStore* store = currentItemStore;
    std::vector<std::unique_ptr<TerrainCell>> stale;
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
    std::vector<int> tables = tableCells_;
    for (int index : tables) {
        const FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
        if (!cell.entries || cell.terrain[0] || cell.terrain[1] || cell.terrain[2])
            continue;
        dropUnreachedSpanningItems(index);
        if (cell.usedEntries == 0)
            releaseEntryTable(index);
    }
}

void FastArea::finishAllRequests()
{
    // Finishing makes items enter, whose handlers may destroy or move items of a cell still
    // loading: the requests not finished yet stay in their lists, where cancelCellBuilds finds them.
    for (RequestList* list : {&queued_, &selected_, &ready_}) {
        while (!list->empty()) {
            std::unique_ptr<FastAreaCellRequest> request = std::move(list->front());
            list->erase(list->begin());
            finishRequest(*request);
        }
    }
}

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

void FastArea::queueCellLoad(int column, int row, FastAreaCell& cell)
{
    auto owned = std::make_unique<FastAreaCellRequest>();
    FastAreaCellRequest& request = *owned;
    request.column = column;
    request.row = row;
    request.cell = &cell;
    queued_.push_back(std::move(owned));
    cell.flags |= FastAreaCell::flagLoadPending;
    MapItemStore* store = currentItemStore;
    int foldedColumn = column;
    int foldedRow = row;
    if (!store || !fold(foldedColumn, foldedRow))
        return;
    // Enclosed spaces are not known to the map yet, so no compact record is skipped for lying
    // inside one.
    std::vector<BackgroundLoader::InstanceOrder> builds;
    forEachLoadableItem(*store, foldedColumn, foldedRow, [&](Item* item) {
        FastAreaEntry* entry = store->getFastAreaEntry(item);
        if (!entry)
            entry = store->takeEntry(item);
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
        const bool live = request->cell->flags & FastAreaCell::flagLoadPending;
        // A dropped request still has its loader work cancelled before it is deleted.
        finishRequest(*request);
        if (live)
            return true;
    }
    return false;
}

void FastArea::releaseIfBoundTo(int mapNumber)
{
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
    return &cells_[static_cast<std::size_t>(column + row * width_)];
}

std::uint32_t FastArea::cellFlags(int column, int row) const
{
    const FastAreaCell* cell = cellAt(column, row);
    return cell ? cell->flags : 0;
}

bool FastArea::hasCellAt(float x, float y) const
{
    const FastAreaCell* cell = cellAt(static_cast<int>(x) >> cellShift, static_cast<int>(y) >> cellShift);
    return cell && cell->terrain[currentSlot_];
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
            if (entry.element && view_)
                view_->removeFromDrawList(entry.element);
            item->setFlags((item->flags() & ~(Item::flagShown | Item::flagInDrawList)) | 0xFFC00000u);
        }
        delete entry.element;
        entry = FastAreaEntry{};
    }
    if (spareTables_.size() < maxSpareTables)
        spareTables_.push_back(std::move(cell.entries));
    cell.entries.reset();
    cell.freeEntry = -1;
    cell.usedEntries = 0;
    tableCells_.erase(std::find(tableCells_.begin(), tableCells_.end(), index));
}

void FastArea::registerSpans(Item* item, std::int32_t xMin, std::int32_t yMin, std::int32_t xMax, std::int32_t yMax,
                             int homeColumn, int homeRow)
{
    if (!item || !cells_ || !currentItemStore || (item->flags() & Item::flagSpansCells))
        return;
    if (homeColumn < 0 || homeRow < 0 || homeColumn >= width_ || homeRow >= height_)
        return;
    const std::int32_t link = currentItemStore->linkOf(item);
    const bool wraps = map_ && (map_->flags & GameMap::FlagWraps);
    auto makeNode = [&](int index, int kind, FastAreaSpanNode* chained) {
        auto* node = new FastAreaSpanNode;
        node->item = link;
        node->cell = index;
        node->kind = kind;
        node->xMin = xMin;
        node->xMax = xMax;
        node->yMin = yMin;
        node->yMax = yMax;
        node->nextOfItem = chained;
        FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
        node->next = cell.spans;
        if (cell.spans)
            cell.spans->prev = node;
        cell.spans = node;
        return node;
    };
    // The cells reached, each once: within the grid, or on a wrapping map at most one map's
    // width and height of them.
    auto reach = [wraps](std::int32_t low, std::int32_t high, int size, int& first, int& last) {
        first = low >> cellShift;
        last = high >> cellShift;
        if (!wraps) {
            first = std::max(first, 0);
            last = std::min(last, size - 1);
        } else if (last - first >= size) {
            first = 0;
            last = size - 1;
        }
    };
    int firstColumn = 0;
    int lastColumn = 0;
    int firstRow = 0;
    int lastRow = 0;
    reach(xMin, xMax, width_, firstColumn, lastColumn);
    reach(yMin, yMax, height_, firstRow, lastRow);
    FastAreaSpanNode* chain = nullptr;
    for (int j = firstRow; j <= lastRow; ++j) {
        for (int i = firstColumn; i <= lastColumn; ++i) {
            int column = i;
            int row = j;
            if (wraps)
                wrapIntoGrid(column, row);
            if (column == homeColumn && row == homeRow)
                continue;
            chain = makeNode(column + row * width_, FastAreaSpanNode::kindReach, chain);
        }
    }
    makeNode(homeColumn + homeRow * width_, FastAreaSpanNode::kindHome, chain);
    item->setFlags(item->flags() | Item::flagSpansCells);
}

const FastAreaSpanNode* FastArea::getSecondarySpans(const Item* item) const
{
    const FastAreaSpanNode* home = homeNode(item);
    return home ? home->nextOfItem : nullptr;
}

TerrainCell* FastArea::getTerrainCellOfItem(const Item* item) const
{
    if (!item || !currentItemStore || !cells_)
        return nullptr;
    const std::int32_t x = currentItemStore->worldX(item);
    const std::int32_t y = currentItemStore->worldY(item);
    return x < 0 || y < 0 ? nullptr : getTerrainCell(x >> cellShift, y >> cellShift);
}

void FastArea::refreshLighting()
{
    for (const auto& terrain : slotCells_[currentSlot_])
        terrain->readColourScale();
}

FastAreaSpanNode* FastArea::homeNode(const Item* item) const
{
    if (!item || !currentItemStore || !cells_)
        return nullptr;
    const std::int32_t x = currentItemStore->worldX(item);
    const std::int32_t y = currentItemStore->worldY(item);
    const FastAreaCell* cell = x < 0 || y < 0 ? nullptr : cellAt(x >> cellShift, y >> cellShift);
    const std::int32_t link = currentItemStore->linkOf(item);
    for (FastAreaSpanNode* node = cell ? cell->spans : nullptr; node; node = node->next)
        if (node->kind == FastAreaSpanNode::kindHome && node->item == link)
            return node;
    return nullptr;
}

void FastArea::unlinkSpan(FastAreaSpanNode* node)
{
    FastAreaCell& cell = cells_[static_cast<std::size_t>(node->cell)];
    if (node->prev)
        node->prev->next = node->next;
    else
        cell.spans = node->next;
    if (node->next)
        node->next->prev = node->prev;
}

void FastArea::freeSpanChain(FastAreaSpanNode* home)
{
    while (home) {
        FastAreaSpanNode* following = home->nextOfItem;
        unlinkSpan(home);
        delete home;
        home = following;
    }
}

void FastArea::removeSpans(Item* item)
{
    if (!item)
        return;
    item->setFlags(item->flags() & ~Item::flagSpansCells);
    freeSpanChain(homeNode(item));
}

bool FastArea::spanReaches(const Item* item, std::uint32_t cellFlags) const
{
    const FastAreaSpanNode* home = (item->flags() & Item::flagSpansCells) ? homeNode(item) : nullptr;
    for (const FastAreaSpanNode* node = home ? home->nextOfItem : nullptr; node; node = node->nextOfItem)
        if (cells_[static_cast<std::size_t>(node->cell)].flags & cellFlags)
            return true;
    return false;
}

std::vector<std::int32_t> FastArea::reachingItems(int column, int row) const
{
    std::vector<std::int32_t> links;
    const FastAreaCell* cell = cellAt(column, row);
    for (const FastAreaSpanNode* node = cell ? cell->spans : nullptr; node; node = node->next)
        if (node->kind == FastAreaSpanNode::kindReach)
            links.push_back(node->item);
    return links;
}

void FastArea::emptyAllSpans(bool leave)
{
    MapItemStore* store = currentItemStore;
    const std::size_t count = cells_ ? static_cast<std::size_t>(width_ * height_) : 0;
    for (std::size_t i = 0; leave && store && i < count; ++i) {
        for (FastAreaSpanNode* node = cells_[i].spans; node; node = node->next) {
            if (node->kind != FastAreaSpanNode::kindHome)
                continue;
            Item* item = store->recordAtLink(node->item);
            if (!Item::isLive(item) || !store->getFastAreaEntry(item))
                continue;
            item->setFlags(item->flags() & ~Item::flagSpansCells);
            if (item->flags() & Item::flagInDrawList)
                store->hideItem(item, true);
            store->removeFromFastArea(item, true);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        while (FastAreaSpanNode* node = cells_[i].spans) {
            cells_[i].spans = node->next;
            delete node;
        }
    }
}

void FastArea::dropUnreachedSpanningItems(int index)
{
    MapItemStore* store = currentItemStore;
    FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
    std::vector<std::int32_t> homes;
    for (FastAreaSpanNode* node = cell.spans; node; node = node->next)
        if (node->kind == FastAreaSpanNode::kindHome)
            homes.push_back(node->item);
    for (std::int32_t link : homes) {
        Item* item = store->recordAtLink(link);
        if (!Item::isLive(item) || !store->getFastAreaEntry(item))
            continue;
        if (spanReaches(item, FastAreaCell::flagShown | FastAreaCell::flagLoaded))
            continue;
        if (item->flags() & Item::flagInDrawList)
            store->hideItem(item, true);
        if (item->flags() & Item::flagShown)
            store->removeFromFastArea(item, true);
        if (store->getFastAreaEntry(item))
            store->releaseEntry(item);
    }
}
