#pragma once
// The fast area: the part of the current map that is live around the camera. It divides the bound
// map into 1024 x 1024 cells and, following the bound view, makes the items of the cells around
// the view's target enter the fast area (loaded), join the camera draw list (shown), and leave again
// when their cells fall out of range. The bound map's store is the `currentItemStore`.
//
// Cell loads are synchronous after a rebind, outside play and while loader B is not running;
// otherwise the element builds of a cell's items go to the background loaders and the load is
// finished on the main thread a few updates later, at most one per update, nearest first.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Vector3.h"
#include "world/fastarea/FastAreaCell.h"
#include "world/fastarea/FastAreaCellRequest.h"
#include "world/fastarea/TerrainMeshCache.h"

class CameraController;
class ConversationProcess;
class GameMap;
class Item;
class MapItemStore;
class TerrainCell;
class WorldView;

class FastArea {
public:
    static constexpr int cellShift = 10;
    static constexpr int cellSize = 1024;

    // A convex polygon in x and y (z unused), clockwise with x to the east and y to the north,
    // with its edge normals (unnormalised, pointing inwards). Edge k runs from points[k] to
    // points[k + 1], the last point closing on the first.
    struct FootprintPolygon {
        std::vector<Vector3> points;
        std::vector<Vector3> normals;
        // True when (x, y) lies inside or on the boundary.
        bool contains(float x, float y) const;
    };
    // The Minkowski sum of the closed polygon (the last point equal to the first) with the cell
    // square from (-1024, -1024) to (0, 0): a cell overlaps the polygon exactly when its lower
    // corner lies inside the result. Fewer than two distinct points give an empty polygon, which
    // holds nothing.
    static FootprintPolygon growFootprint(const std::vector<Vector3>& closedPoints);

    FastArea();
    ~FastArea();
    FastArea(const FastArea&) = delete;
    FastArea& operator=(const FastArea&) = delete;

    // The per-frame step and the binding: a view other than the bound one (null included) rebinds
    // the fast area to the view and map; a null view leaves it unbound and its items leave. run
    // refreshes the cells when force is set or the view's target, yaw, pitch or scale changed.
    void update(WorldView* view, GameMap* map, bool force, bool run);
    // The bound view, null while unbound.
    WorldView* view() const { return view_; }
    GameMap* map() const { return map_; }
    // Finishes and deletes every cell load in flight (queued, then selected, then ready).
    void finishAllRequests();
    // Finishes and deletes the first request for the cell (column, row) in each list; coordinates
    // are compared folded, so an unfolded request of a wrapping map is found too.
    void finishRequestsAt(int column, int row);
    // Removes the loader work still queued or running for the cell's loads and zeroes their
    // counters, so that no loader writes into the cell's entries afterwards; the loads stay pending
    // and finish with the elements built so far. For an entry about to be released or reused.
    void cancelCellBuilds(const FastAreaCell* cell);
    // Deletes ready requests whose cell no longer waits for them, then finishes and deletes the
    // first one whose cell does; true when one was finished.
    bool finishNextReady();
    // The items whose cells every refresh keeps in game modes 1 and 3: the avatar's item, the object
    // the player controls instead, the conversation's participants. Set by the shell; null
    // entries are skipped, an empty source keeps nothing.
    using KeptItemsSource = std::function<std::vector<const Item*>()>;
    void setKeptItemsSource(KeptItemsSource source) { keptItemsSource_ = std::move(source); }
    bool hasKeptItemsSource() const { return keptItemsSource_ != nullptr; }
    // The game's camera controller, whose following of a target decides which way round the far
    // plane's corners run in an upside-down view; null while there is none.
    void setCameraController(const CameraController* camera) { camera_ = camera; }
    // The staged conversation whose participants keep their cells: set when its staging begins,
    // cleared when it ends (borrowed; null for none).
    void setActiveConversation(ConversationProcess* talk) { activeConversation_ = talk; }
    ConversationProcess* activeConversation() const { return activeConversation_; }
    // Keeps the cell under the item (in currentItemStore; nothing outside the grid) in the current
    // slot: its pending load is finished now and its terrain object taken from the previous slot
    // or made.
    void keepCellOf(const Item* item);
    // Cell loads in flight, over the three lists.
    std::size_t requestCount() const { return queued_.size() + selected_.size() + ready_.size(); }
    // Unbinds when a view is bound and the bound map has this number.
    void releaseIfBoundTo(int mapNumber);

    int width() const { return width_; }
    int height() const { return height_; }
    // The grid cell at (column, row), no folding; null outside the grid or while unbound.
    FastAreaCell* cellAt(int column, int row);
    const FastAreaCell* cellAt(int column, int row) const;
    // Flags of the cell at (column, row); 0 outside the grid.
    std::uint32_t cellFlags(int column, int row) const;
    // The current slot's terrain object of (column, row); null outside the grid (no folding) or
    // when none.
    TerrainCell* getTerrainCell(int column, int row) const;
    // Activates the physics of every loaded cell of the rectangle (world units, either corner
    // order), row by row; 0 at the first cell outside the map or not loaded, else 1. With force
    // unset a cell whose physics is active only gets its collision shape made when missing.
    int activateCells(float x0, float y0, float x1, float y1, bool force);
    // True when activateCells (without force) would answer 1 and change no cell: every cell of the
    // rectangle loaded, and each terrain's collision shape made and its physics active.
    bool cellsActive(float x0, float y0, float x1, float y1) const;
    // Builds the terrain's collision shape when missing and marks its physics active.
    void activateTerrainPhysics(TerrainCell& terrain);
    // Set while a refresh, a restore or a terrain activation runs.
    bool isBusy() const { return busy_; }
    // Recomputes the terrain's water tables from the water markers (type 3030) within 1024 units
    // of its cell's centre, around the map's default water height and wave amplitude.
    void refreshWater(TerrainCell& terrain);
    // refreshWater of the current terrain object of the cell under (x, y), if any.
    void refreshWaterAt(float x, float y);
    // Refreshes every cell the water marker affects: its own, or for a fixed-rectangle marker
    // (tag 0x8000, property 96 non-zero) every cell its rectangle touches.
    void refreshWaterAround(const Item* marker);
    // The setting UseTerrainDetailLevels, handed to the terrain objects made from now on.
    void setUseDetailLevels(bool use) { useDetailLevels_ = use; }
    TerrainMeshCache& meshCache() { return meshCache_; }
    // The current slot's terrain object of the cell under the item's world position, or null.
    TerrainCell* getTerrainCellOfItem(const Item* item) const;
    // Every current terrain object reads the light manager's colour scale again; for the light
    // manager when the view's lighting changes.
    void refreshLighting();
    // The first node of the spanning item filed in a cell its footprint reaches, or null.
    const FastAreaSpanNode* getSecondarySpans(const Item* item) const;
    // True when the cell under the truncated point is held in the current slot.
    bool hasCellAt(float x, float y) const;
    // True when the cell under the item's world position (in currentItemStore) is loaded and its
    // physics is active: the movement of bodies in other cells waits.
    bool isItemInLoadedCell(const Item* item) const;
    // The cell under the item's world position (in currentItemStore), with its entry table made when
    // missing; null when the position is negative or beyond the grid, or no map is bound.
    FastAreaCell* getCellOfItem(const Item* item);
    // Files the footprint (world units, inclusive) of the item, whose home cell is (homeColumn,
    // homeRow), in every other cell it reaches (folded on a wrapping map, skipped outside the grid)
    // and sets item flag 0x100000. Nothing for an item that spans already.
    void registerSpans(Item* item, std::int32_t xMin, std::int32_t yMin, std::int32_t xMax, std::int32_t yMax,
                       int homeColumn, int homeRow);
    // Clears item flag 0x100000 and frees the item's nodes.
    void removeSpans(Item* item);
    // True when one of the item's kind-1 nodes lies in a cell with any of cellFlags.
    bool spanReaches(const Item* item, std::uint32_t cellFlags) const;
    // The items (signed links) whose kind-1 nodes are filed in the cell.
    std::vector<std::int32_t> reachingItems(int column, int row) const;
    // Number of cells that hold an entry table.
    std::size_t tableCellCount() const { return tableCells_.size(); }
    // Calls visit(entry) for every entry in use (slots 1 to 2045 naming an item) of the cells that
    // hold an entry table, newest cell first.
    template <typename Visit>
    void forEachEntry(Visit&& visit) const
    {
        for (int index : tableCells_) {
            const FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
            if (!cell.entries)
                continue;
            for (int slot = 1; slot < FastAreaCell::tableSize; ++slot)
                if (cell.entries[static_cast<std::size_t>(slot)].itemOffset != 0)
                    visit(cell.entries[static_cast<std::size_t>(slot)]);
        }
    }

    // The fast-area block of a saved game, through the save stream: u32 version 1, then for each
    // terrain object of the current slot a marker byte 1, i32 column, row, placed column, placed
    // row and u32 flags; a marker byte 0 ends it.
    static constexpr std::uint32_t saveVersion = 1;
    void save() const;
    // The block of a fast area that holds nothing.
    static void saveEmpty();
    // Rebuilds the saved cells on the bound map; false for another version (nothing changes) or a
    // short block. Records outside the grid or placed at another copy of a cell that does not fold
    // to it are skipped.
    bool restore();
    // Reads a block without a fast area; false when it is damaged.
    static bool skipBlock();

private:
    // The cells a refresh meets: the rectangle of (unfolded) columns and rows around the view and,
    // in camera modes 1 and 2, the view's footprint grown by a cell up to the middle clip distance
    // (in view) and up to the far one (terrain only). Without polygons every cell is in view.
    struct ViewFootprint {
        int targetColumn = 0;
        int targetRow = 0;
        int firstColumn = 0;
        int lastColumn = -1;
        int firstRow = 0;
        int lastRow = -1;
        bool polygons = false;
        FootprintPolygon inner;
        FootprintPolygon outer;
    };
    ViewFootprint viewFootprint() const;
    // The world coordinate of the centre of the cell column or row, in floats however far out.
    static float cellCentre(int cell);
    // Keeps the footprint's rectangle to the grid, or on a folding map to one grid's width and
    // height around the target.
    void clampToGrid(ViewFootprint& footprint) const;
    void bind(WorldView* view, GameMap* map);
    // The game's fast area hands its view to the billboard models.
    void publishBillboardView() const;
    // Logs the cells the current slot holds, after a synchronous reload.
    void traceHeldCells() const;
    void unbindGrid();
    void refresh(bool async);
    // Creates a request for the cell, queues the element builds of its items and sets flag 0x8.
    void queueCellLoad(int column, int row, FastAreaCell& cell);
    // Cancels the request's loader work; when the cell still waits for it, its items enter (and
    // are shown with flag 0x10). Clears flags 0x8 and 0x10. The caller deletes the request.
    void finishRequest(FastAreaCellRequest& request);
    // Selects the nearest request whose builds are done and finishes at most one ready request.
    void processRequests();
    // Gives the built elements of the cell's items their item; traces items left without one.
    void attachBuiltElements(int column, int row, bool traceMissing);
    void releaseStaleCells();
    // The item's home node, found in the span list of the cell under it; null for none.
    FastAreaSpanNode* homeNode(const Item* item) const;
    void freeSpanChain(FastAreaSpanNode* home);
    void unlinkSpan(FastAreaSpanNode* node);
    // Frees every span node; with leave, spanning items still in the fast area leave it first.
    void emptyAllSpans(bool leave);
    // Drops the fast-area state of the table cell's spanning items that reach no loaded or shown cell.
    void dropUnreachedSpanningItems(int index);
    // Makes the cell's items enter the fast area now (the load of one cell, on the main thread).
    void loadCellSynchronously(int column, int row, FastAreaCell& cell);
    enum class Taken { Already, Kept, Created };
    // Takes the cell's terrain object, placed at the unfolded (column, row), into the current slot:
    // from the previous slot when it is there (Kept), else a new one with its water tables made
    // (Created); Already when the current slot holds it.
    Taken takeIntoCurrentSlot(int index, int column, int row);
    std::unique_ptr<TerrainCell> makeTerrainCell(int column, int row);
    // Copies flags 0x1, 0x2 and 0x4 of the grid cell into its current terrain object.
    void syncTerrainFlags(FastAreaCell& cell);
    // TerrainCell::updateLevel with the map's cellUnderConstruction set to the terrain.
    void updateTerrainLevel(TerrainCell& terrain);
    // Deletes the terrain objects of every slot, then the cached meshes.
    void deleteTerrainCells();
    // True on a wrapping map during play: cells outside the grid fold into it.
    bool folds() const;
    bool fold(int& column, int& row) const;
    // Brings any column and row into the grid, as a wrapping map repeats it.
    void wrapIntoGrid(int& column, int& row) const;
    // Calls visit(cell, column, row) for every cell of the rectangle (world units, either corner
    // order), row by row, folded on a wrapping map; false at the first cell outside the map or not
    // loaded, or when visit answers false.
    template <class Visit>
    bool forEachCellIn(float x0, float y0, float x1, float y1, Visit visit) const;
    void createEntryTable(int index);
    void releaseEntryTable(int index);
    int gameMode() const;
    // True while a saved game's processes are read: refreshes load synchronously.
    bool savedGameLoading() const;

    using RequestList = std::vector<std::unique_ptr<FastAreaCellRequest>>;
    RequestList queued_;
    RequestList selected_;
    RequestList ready_;
    Vector3 lastTarget_;
    float lastYaw_ = 0.0f;
    float lastPitch_ = 0.0f;
    float lastViewScale_ = 1.0f;
    int currentSlot_ = 0;
    int previousSlot_ = 1;
    bool useDetailLevels_ = true;
    // Declared before the slot lists: their terrain objects hold locks in it.
    TerrainMeshCache meshCache_;
    // The terrain objects per slot, newest first.
    std::vector<std::unique_ptr<TerrainCell>> slotCells_[3];
    std::unique_ptr<FastAreaCell[]> cells_;
    // Cell indices holding an entry table, newest first.
    std::vector<int> tableCells_;
    // Released entry tables, every entry cleared, kept for the next cells that need one.
    static constexpr std::size_t maxSpareTables = 16;
    std::vector<std::unique_ptr<FastAreaEntry[]>> spareTables_;
    int width_ = 0;
    int height_ = 0;
    bool busy_ = false;
    bool reloadPending_ = false;
    WorldView* view_ = nullptr;
    GameMap* map_ = nullptr;
    KeptItemsSource keptItemsSource_;
    const CameraController* camera_ = nullptr;
    ConversationProcess* activeConversation_ = nullptr;
};

// Published by the constructor; null while none exists.
extern FastArea* fastArea;
// The store of the map bound to the fast area; null while unbound.
extern MapItemStore* currentItemStore;
