#pragma once
// The terrain of one live fast-area cell (1024 x 1024 units, 8 x 8 tiles): its level of detail
// chosen from the distance to the view's eye, its terrain mesh taken from the shared mesh cache,
// a private copy of that mesh shown as the display element with its edges stitched to coarser
// neighbours, and its water tables.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "scene/MeshBuffer.h"

class Element;
class GameMap;
class TerrainChunkMesh;
class TerrainMeshCache;
class WorldView;

class TerrainCell {
public:
    static constexpr int CellSize = 1024; // world units
    static constexpr int Directions = 4;  // 0 row - 1, 1 column + 1, 2 row + 1, 3 column - 1
    static constexpr int NoLevel = -1;
    static constexpr int NoKeptLevel = 4;

    // Flag bits; 0x1, 0x2 and 0x4 mirror the grid cell.
    static constexpr std::uint32_t FlagShown = 0x1;
    static constexpr std::uint32_t FlagLoaded = 0x2;
    static constexpr std::uint32_t FlagPhysics = 0x4;
    static constexpr std::uint32_t FlagWaterMarker = 0x8;
    static constexpr std::uint32_t AttributeMask = 0x30; // cell attribute 0..3
    static constexpr std::uint32_t FlagFixedRectangle = 0x40;
    static constexpr std::uint32_t FlagMarkedWater = 0x200;

    // The terrain cell in the current slot of grid cell (column, row), null for none or outside
    // the grid (no folding).
    using NeighbourLookup = std::function<TerrainCell*(int column, int row)>;

    // What a cell borrows from its fast area.
    struct Context {
        GameMap* map = nullptr;
        WorldView* view = nullptr; // may be null: no display element is listed
        TerrainMeshCache* meshCache = nullptr;
        NeighbourLookup neighbourAt;
        // The setting UseTerrainDetailLevels: false keeps every cell at level 0.
        bool useDetailLevels = true;
    };

    // The cell placed at (placedColumn, placedRow), folded into the map's grid for its column and
    // row; water tables from the map's defaults; no mesh, level -1.
    TerrainCell(int placedColumn, int placedRow, Context context);
    // Releases the elements, the copy and the cell's locks in the cache.
    virtual ~TerrainCell();
    TerrainCell(const TerrainCell&) = delete;
    TerrainCell& operator=(const TerrainCell&) = delete;

    // The wanted level 0..3 from the x-y distance of the cell centre to the view's eye: up to 3072
    // gives 0, up to 5120 1, up to 6144 2, farther 3. 0 without detail levels or without a view.
    int chooseLevel() const;
    // In game mode 1: changes level and mesh when the wanted level differs and stitches the edges
    // whose neighbour changed its wanted level.
    void updateLevel();
    // Takes the level's mesh from the cache or builds it (deferrable while the cell has a kept
    // mesh); makes a fresh private copy. True when the cell now has that level.
    bool selectMesh(int level);
    // Drops the display element, the copy and the current mesh's lock; level -1.
    void releaseMesh();
    // In game mode 1: makes the display element from the private copy and lists it in the view.
    void buildDisplayElement();
    // Builds the level-0 collision mesh and element when missing, and the element's collision
    // object when the physics system is there; all are kept until dropCollision or destruction.
    void buildCollision();
    // True when buildCollision would change nothing.
    bool collisionBuilt() const;
    // Deletes the collision element and mesh (after the terrain heights changed).
    void dropCollision();
    // Places the cell at another unfolded cell; its elements move by whole cells.
    void moveTo(int placedColumn, int placedRow);
    // With sound enabled, starts the cell's looping ambience at the display element: marked water
    // with attribute 1 a swamp, 2 lava, 3 a river; else, when the mesh has water and the map is
    // not a dungeon (flags & 3 not 1), the ocean. Nothing while one plays.
    void startAmbientSound();
    void stopAmbientSound();
    bool ambientSoundPlaying() const { return soundPlaying_; }
    std::int32_t ambientSoundHandle() const { return soundHandle_; }
    // Fits the shared edge of direction d to the neighbour there.
    void stitchEdge(int direction);
    // Copies shading normals from the source's edge facing direction d's opposite into the
    // target's edge of direction d; sourceSide and targetSide are vertices per side. With unequal
    // sides only coinciding vertices are matched.
    static void copySeamNormals(const MeshBuffer& source, MeshBuffer& target, int sourceSide, int targetSide,
                                int direction);

    // Vertex index of the k-th vertex (from the west or south end) of the edge of direction d of a
    // mesh with side vertices per side.
    static int edgeVertex(int side, int direction, int k);
    // value brought into 0..size - 1 as a grid that repeats every size cells (or tiles) does;
    // unchanged for a size below 1.
    static int foldInto(int value, int size) { return size < 1 ? value : ((value % size) + size) % size; }
    // Vertices per side at a level: 8 / 2^level + 1.
    static int sideVertices(int level) { return (8 >> level) + 1; }

    // The neighbour in direction d, or null.
    TerrainCell* neighbour(int direction) const;

    int column() const { return column_; }
    int row() const { return row_; }
    int placedColumn() const { return placedColumn_; }
    int placedRow() const { return placedRow_; }
    int level() const { return level_; }
    int keptLevel() const { return keptLevel_; }
    bool meshMissing() const { return meshMissing_; }
    int neighbourLevel(int direction) const { return neighbourLevel_[direction]; }
    // The current mesh, held in the cache; null for none.
    TerrainChunkMesh* mesh() const { return mesh_; }
    int meshKey() const { return meshKey_; }
    // The stitched private copy; null for none.
    MeshBuffer* meshCopy() const { return meshCopy_.get(); }
    Element* displayElement() const { return displayElement_.get(); }
    Element* collisionElement() const { return collisionElement_.get(); }
    TerrainChunkMesh* collisionMesh() const { return collisionMesh_.get(); }
    // The cell's object in the collision world, owned by it and removed with the collision element;
    // null while no physics system took the element.
    void* collisionObject() const;

    std::uint32_t flags = 0;
    // Per tile, index (tile column in cell) x 8 + (tile row in cell); world units.
    float waterHeight[64] = {};
    float waveAmplitude[64] = {};
    // The light manager's colour scale, read at construction and when the lighting changes.
    float colourScale[3] = {1.0f, 1.0f, 1.0f};
    void readColourScale();

private:
    int gameMode() const;
    int keyOf(int level) const;
    // A new element around buffer (borrowed), placed at the placed cell's centre.
    std::unique_ptr<Element> makeElement(MeshBuffer& buffer) const;
    void unlockMesh(int key);
    void removeDisplayElement();

    Context context_;
    int column_ = 0;
    int row_ = 0;
    int placedColumn_ = 0;
    int placedRow_ = 0;
    std::unique_ptr<Element> displayElement_;
    std::unique_ptr<Element> collisionElement_;
    std::unique_ptr<MeshBuffer> meshCopy_;
    std::unique_ptr<TerrainChunkMesh> collisionMesh_;
    TerrainChunkMesh* mesh_ = nullptr;
    int meshKey_ = -1;
    TerrainChunkMesh* keptMesh_ = nullptr;
    int keptLevel_ = NoKeptLevel;
    int keptKey_ = -1;
    bool meshMissing_ = false;
    std::array<int, Directions> neighbourLevel_{-1, -1, -1, -1};
    int level_ = NoLevel;
    std::int32_t soundHandle_ = 0;
    bool soundPlaying_ = false;
};
