#pragma once
// The terrain mesh of one fast-area cell (8 x 8 tiles of 128 units) at one level of detail, in the
// scene's mesh format, centred on the cell: one vertex per sampled tile corner, two triangles per
// sampled tile, one material per tile or one for a pre-rendered cell texture.

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/MeshBuffer.h"

class GameMap;
class TerrainMeshCache;

class TerrainChunkMesh {
public:
    static constexpr int CellTiles = 8;
    static constexpr int TileSize = 128; // world units

    // Room for triangleCount triangles and positionCount positions; no texture.
    TerrainChunkMesh(int triangleCount, int positionCount);
    // Drops this mesh's reference to its cell texture; the last reference releases the texture id
    // and the bitmap stored under it.
    virtual ~TerrainChunkMesh();
    TerrainChunkMesh(const TerrainChunkMesh&) = delete;
    TerrainChunkMesh& operator=(const TerrainChunkMesh&) = delete;

    // Stores the texture and adds 1 to its id's reference count; ids outside 8000..9023 are kept
    // but not counted.
    void attachDetailTexture(int id, std::uint32_t word);

    MeshBuffer mesh;
    // The cell's pre-rendered texture: in-memory texture id 8000..9023, -1 for none, and the word
    // the bitmap manager handed out with it.
    std::int32_t detailTexture = -1;
    std::uint32_t detailTextureWord = 0;
};

// Sets the reference counts of the 1024 in-memory texture ids to 0 (game start).
void resetDetailTextureCounts();
// References held by meshes on in-memory texture id; 0 outside 8000..9023.
int detailTextureCount(int id);

// The whole entry of the cell whose south-west tile is (x0, y0) in the map's texture archive:
// entry (map width in tiles / 8) x (y0 / 8) + x0 / 8. Empty when the archive is not open, the
// entry is missing or empty, or it cannot be read whole.
std::vector<std::uint8_t> readCellDetailTexture(GameMap& map, int x0, int y0);

// Builds the mesh of the cell whose south-west tile is (x0, y0) (multiples of 8) at level 0..3,
// which samples every 2^level-th tile. With mayDefer set, null when the map already passed its
// allowance of builds this frame; every build counts.
// Levels 1 to 3 draw the cell's pre-rendered texture when it has one: lent by a mesh of the same
// cell at level 1, 2 or 3 in cache (null: none looked for), else read from the texture archive
// and stored under a new in-memory texture id of currentBitmapManager. Without it, or without a
// free id, the tiles' own textures are used, as they always are at level 0.
std::unique_ptr<TerrainChunkMesh> buildTerrainMesh(GameMap& map, int x0, int y0, int level, int mayDefer,
                                                   const TerrainMeshCache* cache = nullptr);
