/*
 * Turns the tile words of one 8 x 8 tile cell into a triangle mesh at one of four levels of
 * detail, with its materials, drawing orders, bounds and water flag. A build settles the texture
 * first and then checks the map's per-frame build budget. Next it writes vertices and triangles
 * tile by tile, and from the finished positions derives the orders, height extremes and bounds.
 * Levels 1 to 3 try to use a single in-memory texture for the whole cell, which the meshes of that
 * cell share. A file-wide count per texture id records how many meshes hold it, and the destructor
 * that brings the count to zero releases the id.
 */
#include "world/fastarea/TerrainChunkMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "core/FlexFile.h"
#include "scene/BitmapManager.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/TerrainCell.h"
#include "world/fastarea/TerrainMeshCache.h"

namespace {

// In-memory texture ids run from 8000 to 9023; only ids in this range are counted and released
// here.
constexpr int FirstMemoryTexture = 8000;
constexpr int MemoryTextureCount = 1024;
constexpr std::uint32_t MaterialFlags = 0x300;

// Number of meshes attached to each in-memory texture, indexed by id - 8000. attachDetailTexture
// raises it and the mesh destructor lowers it.
std::array<std::uint8_t, MemoryTextureCount> detailTextureCounts{};

bool isMemoryTexture(int id)
{
    return id >= FirstMemoryTexture && id < FirstMemoryTexture + MemoryTextureCount;
}

// A cell texture a build uses; owned when the build took the id itself.
struct CellTexture {
    // -1 means no texture, and the build then falls back to the tiles' own textures.
    int id = -1;
    // Handed out together with the id and needed again to release it, so the two must stay paired.
    std::uint32_t word = 0;
    // False for an id borrowed from a cached mesh: a build that gives up must leave that one
    // alone, since the other mesh still uses it.
    bool owned = false;
};

void releaseCellTexture(const CellTexture& texture)
{
    if (currentBitmapManager)
        currentBitmapManager->releaseTextureId(texture.id, texture.word);
}

// The texture of a mesh of the cell at levels 1 to 3 in the cache, else the cell's archive entry
// under a new in-memory texture id; none when there is neither or no id is free.
CellTexture takeCellTexture(GameMap& map, int x0, int y0, const TerrainMeshCache* cache)
{
    const int width = static_cast<int>(map.terrain().width);
    for (int level = 1; cache && level <= 3; ++level) {
        // A cached mesh may itself have been built without a cell texture, so its id is tested
        // before it is borrowed.
        const TerrainChunkMesh* other = cache->find(TerrainMeshCache::key(x0 / 8, y0 / 8, width, level));
        if (other && other->detailTexture != -1)
            return {other->detailTexture, other->detailTextureWord, false};
    }
    std::vector<std::uint8_t> bytes = readCellDetailTexture(map, x0, y0);
    if (bytes.empty() || !currentBitmapManager)
        return {};
    std::uint32_t word = 0;
    const int id = currentBitmapManager->allocTextureId(word);
    if (id == -1)
        return {};
    currentBitmapManager->setMemoryBitmap(id, word, std::move(bytes));
    return {id, word, true};
}

// The terrain object whose flags speak for the cell: the one being built, else the one the fast
// area holds for the cell when it is bound to this map.
const TerrainCell* terrainOfCell(const GameMap& map, int x0, int y0)
{
    // Takes precedence and is not compared with x0 and y0, so while it is set it must be the cell
    // the mesh is being built for.
    if (map.cellUnderConstruction)
        return map.cellUnderConstruction;
    if (fastArea && fastArea->map() == &map)
        return fastArea->getTerrainCell(x0 / TerrainChunkMesh::CellTiles, y0 / TerrainChunkMesh::CellTiles);
    return nullptr;
}

// Texture coordinates of a tile corner (a = 1 east, b = 1 north) under the tile's rotation.
void rotatedUv(int rotation, float a, float b, float& u, float& v)
{
    // Coordinates stay between 0.005 and 0.995, just inside the texture's border. With rotation 0
    // the southwest corner gets (0.005, 0.995); with rotation 1 it gets (0.995, 0.995).
    constexpr float L0 = 0.005f;
    constexpr float H0 = 0.995f;
    switch (rotation) {
    case 0: u = L0 + 0.99f * a; v = H0 - 0.99f * b; break;
    case 1: u = H0 - 0.99f * b; v = H0 - 0.99f * a; break;
    case 2: u = H0 - 0.99f * a; v = L0 + 0.99f * b; break;
    default: u = L0 + 0.99f * b; v = L0 + 0.99f * a; break;
    }
}

// Water surface over tile corner (tx, ty), waves included.
float waterSurface(const GameMap& map, int tx, int ty)
{
    const float X = static_cast<float>(TerrainChunkMesh::TileSize * tx);
    const float Y = static_cast<float>(TerrainChunkMesh::TileSize * ty);
    return map.getWaterSurface(X, Y);
}

} // namespace

TerrainChunkMesh::TerrainChunkMesh(int triangleCount, int positionCount) : mesh(triangleCount, positionCount) {}

TerrainChunkMesh::~TerrainChunkMesh()
{
    // Also leaves early for a mesh that uses the tiles' own textures, which holds no count.
    if (!isMemoryTexture(detailTexture))
        return;
    std::uint8_t& count = detailTextureCounts[detailTexture - FirstMemoryTexture];
    // 0 when the counts were reset while this mesh lived: the id is no longer this mesh's to release.
    if (count > 0 && --count == 0)
        releaseCellTexture({detailTexture, detailTextureWord, true});
}

// Must be called once per mesh, for a borrowed id as well as a new one, because the destructor
// takes back exactly one count.
void TerrainChunkMesh::attachDetailTexture(int id, std::uint32_t word)
{
    detailTexture = id;
    detailTextureWord = word;
    if (isMemoryTexture(id))
        ++detailTextureCounts[id - FirstMemoryTexture];
}

// Forgets the counts without releasing any id; meshes still alive then find 0 in their destructor
// and release nothing.
void resetDetailTextureCounts()
{
    detailTextureCounts.fill(0);
}

int detailTextureCount(int id)
{
    return isMemoryTexture(id) ? detailTextureCounts[id - FirstMemoryTexture] : 0;
}

// Returns the raw archive entry, or an empty vector when there is no archive, the cell lies
// outside the map, the entry is invalid or the read comes up short.
std::vector<std::uint8_t> readCellDetailTexture(GameMap& map, int x0, int y0)
{
    FlexFile* archive = map.textureArchive();
    const int width = static_cast<int>(map.terrain().width);
    const int height = static_cast<int>(map.terrain().height);
    if (!archive || x0 < 0 || y0 < 0 || x0 >= width || y0 >= height)
        return {};
    // Entries are numbered cell row by cell row. On a map 64 tiles wide, x0 = 16 and y0 = 8 give 8
    // * 1 + 2 = 10.
    const int index = width / 8 * (y0 / 8) + x0 / 8;
    const FlexEntry entry = archive->getEntry(index);
    // The sum is formed in 64 bits so that a large offset plus size cannot overflow and slip past
    // the check.
    if (entry.offset < 0 || entry.size <= 0 ||
        static_cast<std::int64_t>(entry.offset) + entry.size > static_cast<std::int64_t>(archive->size()))
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entry.size));
    if (archive->readEntry(index, bytes.data(), entry.size, 0) != entry.size)
        return {};
    return bytes;
}

// x0 and y0 are the cell's southwest tile and must lie inside the grid. Returns null only when the
// build is deferred, so a caller passing mayDefer has to keep what it has and ask again.
std::unique_ptr<TerrainChunkMesh> buildTerrainMesh(GameMap& map, int x0, int y0, int level, int mayDefer,
                                                   const TerrainMeshCache* cache)
{
    level = std::clamp(level, 0, 3);
    const CellTexture cellTexture = level > 0 ? takeCellTexture(map, x0, y0, cache) : CellTexture{};
    const bool textured = cellTexture.id != -1;

    // The comparison is strict: with an allowance of 2, deferrable builds pass at counts 0, 1 and
    // 2 and are turned away at 3. A texture id taken just above has no mesh to hold it yet, so it
    // is given back here.
    if (mayDefer && map.terrainBuildsThisFrame > map.terrainBuildAllowance) {
        if (cellTexture.owned)
            releaseCellTexture(cellTexture);
        return nullptr;
    }
    // Builds that may not be deferred count too, and so use up the budget of those that may.
    ++map.terrainBuildsThisFrame;

    constexpr int Cell = TerrainChunkMesh::CellTiles;
    constexpr int Tile = TerrainChunkMesh::TileSize;
    // Level 2, for example, has step 4, so n = 2 tiles and side = 3 vertices per side, giving 8
    // triangles and 9 positions.
    const int step = 1 << level;
    const int n = Cell / step;
    const int side = n + 1;
    auto mesh = std::make_unique<TerrainChunkMesh>(2 * n * n, side * side);
    MeshBuffer& buffer = mesh->mesh;
    buffer.flags |= MeshBuffer::FlagTerrain;
    // With the cell texture one material covers every triangle.
    std::uint8_t* materials = buffer.allocVertexBuffer(textured ? 1 : n * n);
    std::uint8_t* positions = buffer.getPositions();

    const int width = static_cast<int>(map.terrain().width);
    const int height = static_cast<int>(map.terrain().height);

    // Despite its name this holds the highest water surface over a submerged vertex, not a terrain
    // height. It stays at -100000 when no vertex is under water, which keeps the upward bounds
    // correction below from applying.
    float highestSubmerged = -100000.0f;
    float lowestSurface = 100000.0f;
    // Writes one vertex relative to the cell centre in x and y, with its absolute height, and
    // gathers the water extremes. Tile coordinates are folded because the east and north edges
    // reach x0 + 8 and y0 + 8: on a map 64 tiles wide, column 64 reads its height from column 0.
    auto writeVertex = [&](int index, int tx, int ty) {
        const std::uint32_t w0 = map.getTileWord(TerrainCell::foldInto(tx, width), TerrainCell::foldInto(ty, height)) & 0xFFFF;
        const float z = static_cast<float>(4 * (w0 & 0xFFF));
        buffer.setPosition(index, Vector3(static_cast<float>(Tile * (tx - x0) - 512),
                                          static_cast<float>(Tile * (ty - y0) - 512), z));
        const float surface = waterSurface(map, tx, ty);
        if (z < surface) {
            buffer.flags |= MeshBuffer::FlagWater;
            highestSubmerged = std::max(highestSubmerged, surface);
        }
        lowestSurface = std::min(lowestSurface, surface);
    };

    int tiles = 0;
    for (int row = 0; row < n; ++row) {
        const int y = y0 + row * step;
        for (int col = 0; col < n; ++col) {
            const int x = x0 + col * step;
            // At coarser levels only the southwest tile of each step x step block is read, so its
            // texture, diagonal and flags stand for the whole block.
            const std::uint32_t words = map.getTileWord(x, y);
            const std::uint32_t w0 = words & 0xFFFF;
            const std::uint32_t w1 = words >> 16;
            // A tile's own texture id has 10 bits, at most 1023, so it can never be mistaken for
            // an in-memory id.
            const int texture = textured ? cellTexture.id : static_cast<int>(w1 >> 6);
            const std::uint8_t nibble = static_cast<std::uint8_t>(w1 & 0xF);

            std::uint8_t* material = materials + (textured ? 0 : tiles) * MeshBuffer::MaterialSize;
            MeshBuffer::setField(material, MeshBuffer::MaterialBitmap, static_cast<std::uint16_t>(texture));
            MeshBuffer::setField(material, MeshBuffer::MaterialFlags, MaterialFlags);
            MeshBuffer::setField(material, MeshBuffer::MaterialFirst, static_cast<std::uint16_t>(textured ? 0 : 2 * tiles));
            // With the cell texture each tile rewrites the same material and the count grows: at
            // level 1 it ends at 32, the triangles of all 16 tiles.
            MeshBuffer::setField(material, MeshBuffer::MaterialCount,
                                 static_cast<std::uint16_t>(textured ? 2 * (tiles + 1) : 2));
            material[MeshBuffer::MaterialAlpha] = 255;
            material[MeshBuffer::MaterialAlpha + 1] = 255;
            material[MeshBuffer::MaterialTerrain] = textured ? 0 : nibble;

            // Each tile writes only its southwest corner; the row's east end and the northern row
            // follow after the loops, so each vertex is written once. The triangles below may
            // therefore point at positions not filled in yet.
            writeVertex(row * side + col, x, y);

            const int sw = row * side + col;
            const int se = sw + 1;
            const int nw = sw + side;
            const int ne = nw + 1;
            const bool antiDiagonal = w0 & 0x8000;
            // Bit 0x8000 makes the shared diagonal run from northwest to southeast instead of
            // southwest to northeast. Both cases list corners clockwise as seen from above; keep
            // that when changing them.
            const int corners[2][3] = {{antiDiagonal ? nw : ne, se, sw}, {nw, ne, antiDiagonal ? se : sw}};
            std::uint32_t flags = antiDiagonal ? 0x10000 : 0;
            if (w0 & 0x1000)
                flags |= 0x18;
            for (int k = 0; k < 2; ++k) {
                const int index = 2 * tiles + k;
                std::uint8_t* triangle = buffer.getTriangle(index);
                for (int c = 0; c < 3; ++c) {
                    const int vertex = corners[k][c];
                    std::uint8_t* corner = buffer.getCorner(index, c);
                    MeshBuffer::setField(corner, MeshBuffer::CornerVertex, static_cast<std::int32_t>(vertex));
                    MeshBuffer::setRelativePointer(corner, positions + vertex * MeshBuffer::PositionSize);
                    // Column and row of the corner within the tile, each 0 or 1.
                    const int a = (vertex % side) - col;
                    const int b = (vertex / side) - row;
                    float u;
                    float v;
                    if (textured) {
                        // Spreads the one texture over the whole cell: a corner 4 tiles east of x0
                        // gets u = 0.005 + 0.495 = 0.5.
                        u = 0.005f + 0.99f * static_cast<float>(x + a * step - x0) / 8.0f;
                        v = 1.0f - 0.99f * static_cast<float>(y + b * step - y0) / 8.0f;
                    } else {
                        rotatedUv(static_cast<int>((w0 >> 13) & 3), static_cast<float>(a), static_cast<float>(b), u, v);
                    }
                    MeshBuffer::setField(corner, MeshBuffer::CornerU, u);
                    MeshBuffer::setField(corner, MeshBuffer::CornerV, v);
                }
                MeshBuffer::setField(triangle, MeshBuffer::TriangleFlags, flags);
                MeshBuffer::setField(triangle, MeshBuffer::TriangleTexture, static_cast<std::int32_t>(texture));
                triangle[MeshBuffer::TriangleColour] = 255;
                triangle[MeshBuffer::TriangleColour + 1] = 255;
                triangle[MeshBuffer::TriangleColour + 2] = 255;
                triangle[MeshBuffer::TriangleType] = nibble;
            }
            ++tiles;
        }
        writeVertex(row * side + n, x0 + Cell, y);
    }
    for (int col = 0; col <= n; ++col)
        writeVertex(n * side + col, x0 + col * step, y0 + Cell);

    // Triangle orders: 1 the build order, 0 tile column by tile column, 2 and 3 those reversed.
    const int count = buffer.triangleCount();
    // The first entry of each index list is skipped; the triangle numbers start at entry 1.
    std::uint16_t* byColumn = buffer.getIndexList(0) + 1;
    std::uint16_t* inOrder = buffer.getIndexList(1) + 1;
    int next = 0;
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
            // Here j is the tile column and k the tile row. With n = 2 the order becomes 0 1 4 5 2
            // 3 6 7, and list 2 its reverse, 7 6 3 2 5 4 1 0.
            byColumn[next++] = static_cast<std::uint16_t>(2 * (j + n * k));
            byColumn[next++] = static_cast<std::uint16_t>(2 * (j + n * k) + 1);
        }
    }
    for (int i = 0; i < count; ++i)
        inOrder[i] = static_cast<std::uint16_t>(i);
    // Needs lists 0 and 1 complete, as it reads them from the back.
    for (int i = 0; i < count; ++i) {
        buffer.getIndexList(2)[1 + i] = byColumn[count - 1 - i];
        buffer.getIndexList(3)[1 + i] = inOrder[count - 1 - i];
    }
    for (int i = 0; i < count; ++i) {
        static constexpr std::uint8_t first[4] = {2, 1, 1, 0};
        static constexpr std::uint8_t second[4] = {0, 2, 1, 0};
        std::uint8_t* triangle = buffer.getTriangle(i);
        // The two triangles of a tile have consecutive numbers, so even and odd tell which half of
        // the tile this is.
        std::copy_n(i % 2 == 0 ? first : second, 4, triangle + MeshBuffer::TriangleOrderBytes);
        int lowest = 0;
        int highest = 0;
        for (int c = 1; c < 3; ++c) {
            // Reads the stored positions, so it has to come after the vertex loops. On equal
            // heights the earlier corner is kept.
            const float z = buffer.cornerPosition(i, c).z;
            if (z < buffer.cornerPosition(i, lowest).z)
                lowest = c;
            if (z > buffer.cornerPosition(i, highest).z)
                highest = c;
        }
        triangle[MeshBuffer::TriangleOrderBytes + 4] = static_cast<std::uint8_t>(lowest);
        triangle[MeshBuffer::TriangleOrderBytes + 5] = static_cast<std::uint8_t>(highest);
    }

    const TerrainCell* terrain = terrainOfCell(map, x0, y0);
    // A marked cell counts as water even when none of its vertices lies below the surface.
    if (terrain && (terrain->flags & TerrainCell::FlagMarkedWater))
        buffer.flags |= MeshBuffer::FlagWater;
    const bool water = buffer.flags & MeshBuffer::FlagWater;
    // The flag is taken off while the triangles are classified and the bounds computed, and put
    // back at the end of the water correction.
    buffer.flags &= ~MeshBuffer::FlagWater;
    buffer.classifyTriangles();
    buffer.computeBounds(false);
    if (water) {
        if (highestSubmerged > buffer.maximum.z) {
            // Moves the sphere's centre halfway between the lowest terrain and the water surface
            // and widens the radius by the same amount. With terrain from 0 to 100, centre 50 and
            // water at 200, the rise is 100 - 50 = 50. The minimum and maximum are left as they
            // are.
            const float rise = (buffer.minimum.z + highestSubmerged) / 2.0f - buffer.centre.z;
            buffer.centre.z += rise;
            buffer.radius += rise;
        } else if (lowestSurface < buffer.minimum.z) {
            // The mirrored case, with water below all the terrain: terrain from 0 to 100, centre
            // 50 and a surface at -40 give a drop of 50 - 30 = 20.
            const float drop = buffer.centre.z - (lowestSurface + buffer.maximum.z) / 2.0f;
            buffer.centre.z -= drop;
            buffer.radius += drop;
        }
        buffer.flags |= MeshBuffer::FlagWater;
    }

    // From here on the mesh holds a count on the texture, so an id this build allocated is
    // released through the destructor.
    if (textured)
        mesh->attachDetailTexture(cellTexture.id, cellTexture.word);
    return mesh;
}
