/*
 * Builds terrain meshes for 8 x 8 tile cells of a synthetic 32 x 32 tile map and compares them
 * with values worked out independently. Small functions of the tile coordinates give height,
 * split, rotation and the rest; they are packed into two words per tile, written to a temporary
 * folder and loaded as a real map, and the same functions then predict the mesh. Later tests cover
 * texture ids shared through the mesh cache, the limit on builds per frame, and water. They share
 * state outside the mesh: the current bitmap manager, the texture use counts, the map's build
 * count and its cell under construction, so each test has to put these in order before it builds.
 */
#include "world/fastarea/TerrainChunkMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "scene/BitmapManager.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TerrainWriter.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/fastarea/TerrainCell.h"
#include "world/fastarea/TerrainMeshCache.h"

namespace terrainchunkmeshtest {

using testsupport::ArchiveWriter;
using testsupport::TerrainWriter;

// Gives 4 x 4 cells of 8 tiles. Corners past the last tile wrap to 0, so column 32 is column 0.
constexpr int Size = 32; // tiles per side
// In the same unit as the vertex heights, which run from 0 to 3996 here.
constexpr int Water = 1200;

// Rows 0..8 lie above the water; tiles 16..24 x 16..24 below it; the rest straddles it.
int fixtureHeight(int tx, int ty)
{
    // Gives 2000 to 3996. Row 8 is included because a cell starting at row 0 has its north corners
    // there. Heights are multiples of 4 throughout, since word0 stores a quarter of the height and
    // would lose a remainder.
    if (ty <= 8)
        return 2000 + ((tx * 37 + ty * 91) % 500) * 4;
    // Gives 0 to 396. Both ends are inclusive so that all 81 corners of cell (16, 16) are under
    // water.
    if (tx >= 16 && tx <= 24 && ty >= 16 && ty <= 24)
        return ((tx * 37 + ty * 91) % 100) * 4;
    // Gives 0 to 1996, on both sides of 1200.
    return ((tx * 37 + ty * 91) % 500) * 4;
}
// True where tx + ty is odd. Levels 1 to 3 sample even coordinates, so split tiles turn up at
// level 0 alone.
bool fixtureSplit(int tx, int ty) { return (tx * 3 + ty) % 2 == 1; }
int fixtureRotation(int tx, int ty) { return (tx + 2 * ty) % 4; }
bool fixturePassable(int tx, int ty) { return (tx * ty) % 5 == 0; }
// At most 310 on this map, so it fits the ten bits above bit 6 and cannot be mistaken for a
// texture id, which starts at 8000.
int fixtureBitmap(int tx, int ty) { return (tx * 7 + ty * 3) % 1000; }
int fixtureNibble(int tx, int ty) { return (tx + ty) % 16; }

// Bits 0 to 11 hold height / 4, bit 12 passable, bits 13 and 14 the rotation, bit 15 the split.
// Tile (1, 0) has height 2148, so 537 or 0x219; it is passable, turned once and split, which gives
// 0xB219.
std::uint16_t word0(int tx, int ty)
{
    return static_cast<std::uint16_t>(fixtureHeight(tx, ty) / 4 | (fixturePassable(tx, ty) ? 0x1000 : 0) |
                                      fixtureRotation(tx, ty) << 13 | (fixtureSplit(tx, ty) ? 0x8000 : 0));
}
// Tile (1, 0) packs bitmap 7, filler 1 and nibble 1 into 448 + 16 + 1 = 0x1D1. The varying filler
// makes the comparisons fail if a reader lets bits 4 and 5 leak into either neighbour.
std::uint16_t word1(int tx, int ty)
{
    // Bits 4 and 5 are neither bitmap nor nibble.
    return static_cast<std::uint16_t>(fixtureBitmap(tx, ty) << 6 | (tx % 4) << 4 | fixtureNibble(tx, ty));
}

// T decides how many bytes are read, so it must match the record: a material's bitmap is 16 bits
// wide, a triangle's texture 32.
template <typename T>
T field(const std::uint8_t* record, std::size_t off)
{
    return MeshBuffer::field<T>(record, off);
}

// GoogleTest makes a new object for each test, so the folder, map and bitmap manager start afresh.
// Meshes held in a test's locals are destroyed before TearDown, while the bitmap manager is still
// current.
class TerrainChunkMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counts live outside the fixture, so leftovers from an earlier test would otherwise
        // upset the exact counts checked below.
        resetDetailTextureCounts();
        TerrainDataWriter terrain(Size, Size);
        for (int ty = 0; ty < Size; ++ty)
            for (int tx = 0; tx < Size; ++tx)
                terrain.setTileWords(tx, ty, word0(tx, ty), word1(tx, ty));
        terrain.waterHeight = Water;
        // A flat surface lets the mesh test decide wetness by comparing a height with Water.
        terrain.waveAmplitude = 0.0f;
        TerrainWriter::write(folder_.path(), 3, terrain);
        loadMap();
        currentBitmapManager = &bitmaps_;
    }

    // The global must not keep pointing at bitmaps_, which is destroyed with the fixture right
    // after this.
    void TearDown() override { currentBitmapManager = nullptr; }

    // Loads the map, opening its texture archive when there is one.
    void loadMap()
    {
        // A new map also starts with its own build count and no cell under construction. The
        // number 3 must match the one given to the terrain writer and the suffix in texturePath.
        map_ = std::make_unique<GameMap>(3, GameMapContext{folder_.path(), &mode_, true});
        ASSERT_TRUE(map_->load());
    }

    std::string texturePath() const { return folder_.path() + "/static/texture16.3"; }

    // Writes the map's texture archive (4 x 4 cells) with the bitmaps given by entry, and loads
    // the map again.
    void loadWithTextures(const std::vector<std::pair<int, std::string>>& entries, int entryCount = 16)
    {
        ArchiveWriter archive(entryCount);
        for (const auto& [index, bytes] : entries)
            archive.entry(index, bytes);
        // The archive has to be on disk before the map is loaded, because loading is what opens
        // it.
        ASSERT_TRUE(archive.writeTo(texturePath()));
        loadMap();
        ASSERT_TRUE(map_->hasTextures());
    }

    // Resets the count and passes 0 as the deferral argument, so the build is not put off. Tests
    // of deferral call buildTerrainMesh directly, since this reset would hide what they check.
    std::unique_ptr<TerrainChunkMesh> build(int x0, int y0, int level, const TerrainMeshCache* cache = nullptr)
    {
        map_->resetBuildCount();
        return buildTerrainMesh(*map_, x0, y0, level, 0, cache);
    }

    // Scans the whole inclusive range of 1024 ids, so it also finds an id leaked by a build that
    // returned no mesh.
    int idsInUse() const
    {
        int n = 0;
        for (int id = 8000; id <= 9023; ++id)
            n += bitmaps_.isTextureIdInUse(id) ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the folder outlives the map loaded from it, and
    // mode_ outlives the map that was given its address.
    testsupport::TempDir folder_;
    int mode_ = 1;
    std::unique_ptr<GameMap> map_;
    BitmapManager bitmaps_{"bitmaps.flx", "info.flx"};
};

// Entry of cell (8, 8) in the archive of the 32 x 32 tile map.
constexpr int CellEntry = 4 * 1 + 1;
// Plain text is enough, as the tests only compare these bytes with what the bitmap manager hands
// back.
const std::string CellBitmap = "pre-rendered cell (8, 8)";

// South-west tile of a cell; both values are multiples of 8 below Size.
struct Cell {
    int x0;
    int y0;
};
const std::vector<Cell> cells = {
    {0, 0},   // dry
    {24, 0},  // dry, on the east edge
    {16, 16}, // under water
    {8, 8},   // straddling
    {24, 24}, // straddling, on the east and north edges
};

// Vertex positions, triangles, materials, orders, water and bounds, against the fixture's functions.
TEST_F(TerrainChunkMeshTest, MeshFollowsTheTilesAtEachLevel)
{
    for (const Cell& cell : cells) {
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE("cell " + std::to_string(cell.x0) + "," + std::to_string(cell.y0) + " level " +
                         std::to_string(level));
            const std::unique_ptr<TerrainChunkMesh> chunk = build(cell.x0, cell.y0, level);
            ASSERT_NE(chunk, nullptr);
            const MeshBuffer& mesh = chunk->mesh;
            // Step in tiles between sampled corners. Level 1 has s = 2 and n = 4, hence 32
            // triangles, 25 vertices and 16 materials; level 3 has 2, 4 and 1.
            const int s = 1 << level;
            const int n = 8 / s;
            ASSERT_EQ(mesh.triangleCount(), 2 * n * n);
            ASSERT_EQ(mesh.positionCount(), (n + 1) * (n + 1));
            ASSERT_EQ(mesh.materialCount(), n * n);
            EXPECT_EQ(chunk->detailTexture, -1);

            // Vertices, row by row from the south.
            float minZ = 1e9f;
            float maxZ = -1e9f;
            bool wet = false;
            for (int r = 0; r <= n; ++r) {
                for (int c = 0; c <= n; ++c) {
                    const int z = fixtureHeight((cell.x0 + c * s) % Size, (cell.y0 + r * s) % Size);
                    const Vector3 p = mesh.position(r * (n + 1) + c);
                    // A tile is 128 units wide and the cell is centred on the origin, so positions
                    // run from -512 to 512. At level 1, c = 3 gives 128 * 6 - 512 = 256.
                    ASSERT_EQ(p.x, 128.0f * c * s - 512.0f);
                    ASSERT_EQ(p.y, 128.0f * r * s - 512.0f);
                    ASSERT_EQ(p.z, static_cast<float>(z)) << r << "," << c;
                    minZ = std::min(minZ, p.z);
                    maxZ = std::max(maxZ, p.z);
                    // Strictly below: a corner level with the surface stays dry. Only sampled
                    // corners count, so a cell can be wet at one level and dry at a coarser one.
                    wet = wet || z < Water;
                }
            }
            EXPECT_EQ(mesh.flags & 0x300u, wet ? 0x300u : 0x100u);

            // Tiles in vertex order of their south-west corner.
            for (int k = 0; k < n; ++k) {
                for (int j = 0; j < n; ++j) {
                    const int tile = k * n + j;
                    const int tx = cell.x0 + j * s;
                    const int ty = cell.y0 + k * s;
                    // Rows hold n + 1 vertices, one more than the tiles. With n = 4, k = 1 and j =
                    // 2, sw is 7, se 8, nw 12 and ne 13.
                    const int sw = k * (n + 1) + j;
                    const int se = sw + 1;
                    const int nw = sw + n + 1;
                    const int ne = nw + 1;
                    const bool split = fixtureSplit(tx, ty);
                    // An unsplit tile is cut from sw to ne, a split one from nw to se. The corner
                    // order matters too: all four triangles run clockwise seen from above.
                    const int expected[2][3] = {{split ? nw : ne, se, sw}, {nw, ne, split ? se : sw}};
                    const std::uint32_t flags =
                        (split ? 0x10000u : 0u) | (fixturePassable(tx, ty) ? 0x18u : 0u);
                    for (int h = 0; h < 2; ++h) {
                        const int t = 2 * tile + h;
                        const std::uint8_t* tri = mesh.getTriangle(t);
                        const Vector3 pts[3] = {mesh.cornerPosition(t, 0), mesh.cornerPosition(t, 1),
                                                mesh.cornerPosition(t, 2)};
                        for (int c = 0; c < 3; ++c) {
                            const int v = expected[h][c];
                            ASSERT_EQ(field<std::int32_t>(mesh.getCorner(t, c), MeshBuffer::CornerVertex), v);
                            ASSERT_EQ(pts[c].z, mesh.position(v).z);
                            ASSERT_EQ(pts[c].x, mesh.position(v).x);
                            // Rotation 0 maps (a, b) to (0.005 + 0.99a, 0.995 - 0.99b); the others turn it.
                            const float a = static_cast<float>(v % (n + 1) - j);
                            // Both come out as 0 or 1. With n = 4, vertex 13 is column 3, row 2;
                            // in tile j = 2, k = 1 that is (1, 1), the north-east corner.
                            const float b = static_cast<float>(v / (n + 1) - k);
                            float u0 = 0.005f + 0.99f * a;
                            float v0 = 0.995f - 0.99f * b;
                            // The south-west corner starts at (0.005, 0.995) and moves to (0.995,
                            // 0.995), (0.995, 0.005) and (0.005, 0.005) after one, two and three
                            // turns.
                            for (int turn = 0; turn < fixtureRotation(tx, ty); ++turn) {
                                // Each quarter turn: (u, v) -> (v, 1 - u) on the unit square.
                                const float t2 = u0;
                                u0 = v0;
                                v0 = 1.0f - t2;
                            }
                            EXPECT_NEAR(field<float>(mesh.getCorner(t, c), MeshBuffer::CornerU), u0, 1e-5);
                            EXPECT_NEAR(field<float>(mesh.getCorner(t, c), MeshBuffer::CornerV), v0, 1e-5);
                        }
                        // Bits 12 to 15 are left out of the exact match; the next check asks only
                        // that at least one of them is set.
                        EXPECT_EQ(field<std::uint32_t>(tri, MeshBuffer::TriangleFlags) & ~0xF000u, flags);
                        EXPECT_NE(field<std::uint32_t>(tri, MeshBuffer::TriangleFlags) & 0xF000u, 0u);
                        EXPECT_EQ(field<std::int32_t>(tri, MeshBuffer::TriangleTexture), fixtureBitmap(tx, ty));
                        EXPECT_EQ(tri[112], 255);
                        EXPECT_EQ(tri[114], 255);
                        EXPECT_EQ(tri[MeshBuffer::TriangleType], fixtureNibble(tx, ty));
                        // Widened to int so that the bytes compare with the int lists and print as
                        // numbers on failure.
                        const std::vector<int> bytes(tri + 116, tri + 120);
                        EXPECT_EQ(bytes, h == 0 ? std::vector<int>({2, 1, 1, 0}) : std::vector<int>({0, 2, 1, 0}));
                        // Corner numbers of the lowest and highest point. Strict comparisons keep
                        // the first corner on a tie: heights 40, 40, 80 give lo 0 and hi 2.
                        int lo = 0;
                        int hi = 0;
                        for (int c = 1; c < 3; ++c) {
                            if (pts[c].z < pts[lo].z)
                                lo = c;
                            if (pts[c].z > pts[hi].z)
                                hi = c;
                        }
                        EXPECT_EQ(tri[120], lo);
                        EXPECT_EQ(tri[121], hi);
                    }
                    const std::uint8_t* material = mesh.getMaterials() + tile * MeshBuffer::MaterialSize;
                    EXPECT_EQ(field<std::uint16_t>(material, 0), fixtureBitmap(tx, ty));
                    EXPECT_EQ(field<std::uint32_t>(material, 4), 0x300u);
                    // First triangle and triangle count: tile 5 covers triangles 10 and 11.
                    EXPECT_EQ(field<std::uint16_t>(material, 8), 2 * tile);
                    EXPECT_EQ(field<std::uint16_t>(material, 10), 2);
                    EXPECT_EQ(material[12], 255);
                    EXPECT_EQ(material[13], 255);
                    EXPECT_EQ(material[16], fixtureNibble(tx, ty));
                }
            }

            // Orders: 1 build order, 0 by tile column, 2 and 3 reversed.
            const int T = 2 * n * n;
            // Tiles go south to north within a column, then on to the next column east. For n = 2
            // the triangles are 0, 1, 4, 5, 2, 3, 6, 7.
            std::vector<int> byColumn;
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k)
                    byColumn.insert(byColumn.end(), {2 * (j + n * k), 2 * (j + n * k) + 1});
            for (int list = 0; list < 4; ++list) {
                // A list holds T + 2 entries, with 0xFFFF before and after the triangles, so
                // triangle i of the order sits at 1 + i.
                const std::uint16_t* order = mesh.getIndexList(list);
                EXPECT_EQ(order[0], 0xFFFF);
                EXPECT_EQ(order[T + 1], 0xFFFF);
                for (int i = 0; i < T; ++i) {
                    // Odd lists use build order and even ones column order; lists 2 and 3 are
                    // lists 0 and 1 read from the end.
                    const int forward = list % 2 == 1 ? i : byColumn[i];
                    const int backward = list % 2 == 1 ? T - 1 - i : byColumn[T - 1 - i];
                    ASSERT_EQ(order[1 + i], list < 2 ? forward : backward) << list << " " << i;
                }
            }

            // Bounds over the vertices, raised to the water surface when it lies above them all.
            float centreZ = (minZ + maxZ) / 2;
            float radius = 0;
            for (int v = 0; v < mesh.positionCount(); ++v) {
                const Vector3 p = mesh.position(v);
                radius = std::max(radius, std::sqrt(p.x * p.x + p.y * p.y + (p.z - centreZ) * (p.z - centreZ)));
            }
            radius += 0.0625f;
            if (wet && Water > maxZ) {
                // With corners from 0 to 396 the centre rises from 198 to 600 and the radius grows
                // by the same 402, so the moved sphere still holds all the vertices.
                const float raised = (minZ + Water) / 2;
                radius += raised - centreZ;
                centreZ = raised;
            }
            // The box stays with the vertices; only the sphere's centre and radius follow the
            // water.
            EXPECT_EQ(mesh.minimum.z, minZ);
            EXPECT_EQ(mesh.maximum.z, maxZ);
            EXPECT_EQ(mesh.minimum.x, -512.0f);
            EXPECT_EQ(mesh.maximum.y, 512.0f);
            EXPECT_EQ(mesh.centre.x, 0.0f);
            EXPECT_NEAR(mesh.centre.z, centreZ, 1e-3);
            EXPECT_NEAR(mesh.radius, radius, 1e-2);
        }
    }
}

TEST_F(TerrainChunkMeshTest, LevelThreeIsTheCellsFourCorners)
{
    const std::unique_ptr<TerrainChunkMesh> chunk = build(8, 0, 3);
    ASSERT_EQ(chunk->mesh.positionCount(), 4);
    // Written out in vertex order, south row first, so this check does not rest on the step
    // arithmetic of the test above.
    const int corners[4][2] = {{8, 0}, {16, 0}, {8, 8}, {16, 8}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chunk->mesh.position(i).z, fixtureHeight(corners[i][0], corners[i][1]));
}

// Neighbours at the same level agree on their shared edge, across the map's seam too.
TEST_F(TerrainChunkMeshTest, NeighboursShareTheirEdgeVertices)
{
    for (int level = 0; level < 4; ++level) {
        const int n = 8 >> level;
        const int side = n + 1;
        for (const Cell& cell : cells) {
            const std::unique_ptr<TerrainChunkMesh> here = build(cell.x0, cell.y0, level);
            const std::unique_ptr<TerrainChunkMesh> east = build((cell.x0 + 8) % Size, cell.y0, level);
            const std::unique_ptr<TerrainChunkMesh> north = build(cell.x0, (cell.y0 + 8) % Size, level);
            for (int i = 0; i <= n; ++i) {
                const Vector3 a = here->mesh.position(i * side + n);
                const Vector3 b = east->mesh.position(i * side);
                // Each mesh is centred on its own cell, and the centres lie 1024 apart: x = 512
                // here is x = -512 in the eastern neighbour.
                EXPECT_EQ(a.x - 1024.0f, b.x);
                EXPECT_EQ(a.y, b.y);
                EXPECT_EQ(a.z, b.z) << "east " << cell.x0 << "," << cell.y0 << " level " << level << " row " << i;
                const Vector3 c = here->mesh.position(n * side + i);
                const Vector3 d = north->mesh.position(i);
                EXPECT_EQ(c.x, d.x);
                EXPECT_EQ(c.y - 1024.0f, d.y);
                EXPECT_EQ(c.z, d.z) << "north " << cell.x0 << "," << cell.y0 << " level " << level << " col " << i;
            }
        }
    }
}

TEST_F(TerrainChunkMeshTest, CellTextureServesOneMaterialAndIsSharedByLevelsOneToThree)
{
    // The next entry holds different bytes, so reading the archive one entry off would show in the
    // comparison below.
    loadWithTextures({{CellEntry, CellBitmap}, {CellEntry + 1, "another cell"}});
    {
        const std::unique_ptr<TerrainChunkMesh> level0 = build(8, 8, 0);
        EXPECT_EQ(level0->detailTexture, -1);
        EXPECT_EQ(field<std::uint16_t>(level0->mesh.getMaterials(), 0), fixtureBitmap(8, 8));
        EXPECT_EQ(idsInUse(), 0) << "level 0 takes no texture id";
    }

    TerrainMeshCache cache;
    // The cache is still empty, so this build has to take a new id and read the archive itself.
    std::unique_ptr<TerrainChunkMesh> level1 = build(8, 8, 1, &cache);
    const int id = level1->detailTexture;
    ASSERT_GE(id, 8000);
    ASSERT_LE(id, 9023);
    ASSERT_NE(bitmaps_.getMemoryBitmap(id), nullptr);
    EXPECT_EQ(std::string(bitmaps_.getMemoryBitmap(id)->begin(), bitmaps_.getMemoryBitmap(id)->end()), CellBitmap);
    const std::uint32_t word = level1->detailTextureWord;

    const MeshBuffer& mesh = level1->mesh;
    ASSERT_EQ(mesh.materialCount(), 1);
    const std::uint8_t* material = mesh.getMaterials();
    EXPECT_EQ(field<std::uint16_t>(material, 0), id);
    EXPECT_EQ(field<std::uint32_t>(material, 4), 0x300u);
    EXPECT_EQ(field<std::uint16_t>(material, 8), 0);
    // One material covers all 32 triangles of the 4 x 4 tiles. Its byte 16 is 0, while the
    // triangles below keep the nibble of their own tile.
    EXPECT_EQ(field<std::uint16_t>(material, 10), 32);
    EXPECT_EQ(material[16], 0);
    for (int t = 0; t < mesh.triangleCount(); ++t) {
        const std::uint8_t* tri = mesh.getTriangle(t);
        EXPECT_EQ(field<std::int32_t>(tri, MeshBuffer::TriangleTexture), id);
        const int tile = t / 2;
        // Triangle 13 belongs to tile 6, in column 2 and row 1, which samples map tile (12, 10).
        EXPECT_EQ(tri[MeshBuffer::TriangleType], fixtureNibble(8 + 2 * (tile % 4), 8 + 2 * (tile / 4)));
        for (int c = 0; c < 3; ++c) {
            // The cell's texture spans the cell: u from the west edge, v down from the north edge.
            const Vector3 p = mesh.cornerPosition(t, c);
            // Position in tiles from the cell's west edge, 0 to 8. The middle of the cell gives xc
            // = 4 and u = 0.5.
            const float xc = (p.x + 512.0f) / 128.0f;
            const float yc = (p.y + 512.0f) / 128.0f;
            EXPECT_NEAR(field<float>(mesh.getCorner(t, c), MeshBuffer::CornerU), 0.005f + 0.99f * xc / 8, 1e-5);
            EXPECT_NEAR(field<float>(mesh.getCorner(t, c), MeshBuffer::CornerV), 1.0f - 0.99f * yc / 8, 1e-5);
        }
    }
    EXPECT_EQ(detailTextureCount(id), 1);

    // Meshes of the cell in the cache, locked or not, lend the texture to its other coarse levels.
    auto keyOf = [](int level) { return TerrainMeshCache::key(1, 1, Size, level); };
    ASSERT_EQ(cache.insert(keyOf(1), level1, true), TerrainMeshCache::Inserted);
    std::unique_ptr<TerrainChunkMesh> level3 = build(8, 8, 3, &cache);
    EXPECT_EQ(level3->detailTexture, id);
    EXPECT_EQ(level3->detailTextureWord, word);
    ASSERT_EQ(cache.insert(keyOf(3), level3, false), TerrainMeshCache::Inserted);
    // Removing the level 1 mesh leaves level 3, itself a borrower, as the lender for level 2. The
    // count is then 2: the cached level 3 and the new level 2.
    ASSERT_TRUE(cache.remove(keyOf(1)));
    std::unique_ptr<TerrainChunkMesh> level2 = build(8, 8, 2, &cache);
    EXPECT_EQ(level2->detailTexture, id);
    EXPECT_EQ(detailTextureCount(id), 2);
    EXPECT_EQ(idsInUse(), 1);
    EXPECT_EQ(build(0, 8, 1, &cache)->detailTexture, -1) << "a cell without an entry";

    level2.reset();
    EXPECT_EQ(detailTextureCount(id), 1);
    EXPECT_TRUE(bitmaps_.isTextureIdInUse(id));
    // Destroys the cached level 3 mesh, the last holder. The cache owns it by now: the local
    // level3 is still in scope, yet the count falls to 0.
    cache.clear();
    EXPECT_EQ(detailTextureCount(id), 0);
    EXPECT_FALSE(bitmaps_.isTextureIdInUse(id)) << "the last mesh releases the id";
    EXPECT_EQ(bitmaps_.getMemoryBitmap(id), nullptr);
}

TEST_F(TerrainChunkMeshTest, WithoutACellTextureTheTilesKeepTheirOwn)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool outOfIds; // the bitmap manager reports it
    };
    // The cases share one expected result: a mesh with 16 tile materials and no id taken. They
    // differ only in whether the log reports a lack of ids.
    const std::vector<Case> cases = {
        {"no texture archive", [] {}, false},
        {"no entry for the cell", [&] { loadWithTextures({{CellEntry + 1, "another cell"}}); }, false},
        {"archive table too short for the cell", [&] { loadWithTextures({{0, "a"}, {1, "b"}}, 2); }, false},
        {"entry cut short after opening",
         [&] {
             loadWithTextures({{CellEntry, CellBitmap}});
             // Cut after the map has loaded, so the archive is accepted and the failure comes only
             // when the entry is read.
             std::filesystem::resize_file(texturePath(), std::filesystem::file_size(texturePath()) - 4);
         },
         false},
        {"entry size -1 refuses the archive",
         [&] {
             std::string bytes = ArchiveWriter(16).entry(CellEntry, CellBitmap).bytes();
             testsupport::writeWholeFile(texturePath(), testsupport::patchLong(bytes, testsupport::entrySizeOffset(CellEntry), -1));
             // Loaded directly because loadWithTextures insists that the map has textures, which
             // must be false here.
             loadMap();
             EXPECT_FALSE(map_->hasTextures());
         },
         false},
        {"no bitmap manager",
         [&] {
             loadWithTextures({{CellEntry, CellBitmap}});
             currentBitmapManager = nullptr;
         },
         false},
        {"every texture id in use",
         [&] {
             loadWithTextures({{CellEntry, CellBitmap}});
             std::uint32_t word = 0;
             // Takes ids until none is left; resetTextureIds at the top of the loop below is what
             // frees them for a following case.
             while (bitmaps_.allocTextureId(word) != -1) {
             }
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left behind. Removing a file that does not exist only
        // returns false, so the first pass is fine.
        std::filesystem::remove(texturePath());
        loadMap();
        bitmaps_.resetTextureIds();
        currentBitmapManager = &bitmaps_;
        c.arrange();
        // Compared before and after rather than with 0, because the last case fills the ids on
        // purpose.
        const int idsBefore = idsInUse();
        std::vector<std::string> log;
        const LogSink previous = setLogSink([&](const char* text) { log.emplace_back(text); });
        const std::unique_ptr<TerrainChunkMesh> chunk = build(8, 8, 1);
        // Put back straight after the build, as the sink refers to the local log.
        setLogSink(previous);

        EXPECT_EQ(chunk->detailTexture, -1);
        EXPECT_EQ(idsInUse(), idsBefore);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Out of in memory texture ids!"), c.outOfIds ? 1 : 0);
        const MeshBuffer& mesh = chunk->mesh;
        ASSERT_EQ(mesh.materialCount(), 16);
        for (int tile = 0; tile < 16; ++tile) {
            const int tx = 8 + 2 * (tile % 4);
            const int ty = 8 + 2 * (tile / 4);
            const std::uint8_t* material = mesh.getMaterials() + tile * MeshBuffer::MaterialSize;
            EXPECT_EQ(field<std::uint16_t>(material, 0), fixtureBitmap(tx, ty));
            EXPECT_EQ(field<std::uint16_t>(material, 10), 2);
            EXPECT_EQ(field<std::int32_t>(mesh.getTriangle(2 * tile), MeshBuffer::TriangleTexture), fixtureBitmap(tx, ty));
        }
    }
}

TEST_F(TerrainChunkMeshTest, DeferredBuildGivesBackTheTextureIdItTook)
{
    loadWithTextures({{CellEntry, CellBitmap}});
    // Two builds this frame already: untextured ones, which cannot be put off.
    const auto twoBuildsThisFrame = [this] {
        for (int n = 0; n < 2; ++n)
            ASSERT_NE(buildTerrainMesh(*map_, 0, 0, 0, 0), nullptr);
    };
    map_->resetBuildCount();
    twoBuildsThisFrame();
    // The last 1 makes the build deferrable. With two builds counted it yields no mesh, and no id
    // may stay taken.
    EXPECT_EQ(buildTerrainMesh(*map_, 8, 8, 1, 1), nullptr);
    EXPECT_EQ(idsInUse(), 0);

    // A texture lent by a cached mesh stays with that mesh.
    TerrainMeshCache cache;
    std::unique_ptr<TerrainChunkMesh> level1 = build(8, 8, 1);
    const int id = level1->detailTexture;
    ASSERT_NE(id, -1);
    ASSERT_EQ(cache.insert(TerrainMeshCache::key(1, 1, Size, 1), level1, true), TerrainMeshCache::Inserted);
    // The build helper left the count at 1, so it is reset before the two builds that use up the
    // frame.
    map_->resetBuildCount();
    twoBuildsThisFrame();
    EXPECT_EQ(buildTerrainMesh(*map_, 8, 8, 2, 1, &cache), nullptr);
    // The refused level 2 build must leave the count at 1: 2 would be a leaked use, and 0 would
    // take the texture from the cached mesh.
    EXPECT_EQ(detailTextureCount(id), 1);
    EXPECT_TRUE(bitmaps_.isTextureIdInUse(id));
    EXPECT_NE(bitmaps_.getMemoryBitmap(id), nullptr);
}

TEST_F(TerrainChunkMeshTest, DeferrableBuildsStopAfterTwoPerFrame)
{
    map_->resetBuildCount();
    EXPECT_NE(buildTerrainMesh(*map_, 0, 0, 1, 1), nullptr);
    EXPECT_NE(buildTerrainMesh(*map_, 8, 0, 1, 1), nullptr);
    EXPECT_EQ(buildTerrainMesh(*map_, 16, 0, 1, 1), nullptr);
    EXPECT_NE(buildTerrainMesh(*map_, 16, 0, 1, 0), nullptr); // never deferred, still counted
    // Two deferrable builds and the forced one; the refused build is not counted.
    EXPECT_EQ(map_->terrainBuildsThisFrame, 3);
    map_->resetBuildCount();
    EXPECT_NE(buildTerrainMesh(*map_, 16, 0, 1, 1), nullptr);
}

// A cell whose water marker was seen has water; its bounds reach down to a surface below them.
TEST_F(TerrainChunkMeshTest, WaterMarkerAndRecordedSurfaceBelowTheCell)
{
    TerrainCell cell(0, 0, TerrainCell::Context{map_.get(), nullptr, nullptr, {}, false});
    cell.flags = TerrainCell::FlagMarkedWater;
    // Far below the cell, whose corners start at 2000, so the water flag can come only from the
    // marker.
    for (float& height : cell.waterHeight)
        height = 100.0f;
    map_->cellUnderConstruction = &cell;
    const std::unique_ptr<TerrainChunkMesh> marked = build(0, 0, 2);
    // The pointer refers to a local and affects builds while set, so it is cleared before the
    // plain mesh is built for comparison.
    map_->cellUnderConstruction = nullptr;
    const std::unique_ptr<TerrainChunkMesh> plain = build(0, 0, 2);

    EXPECT_EQ(plain->mesh.flags & 0x200u, 0u);
    EXPECT_EQ(marked->mesh.flags & 0x200u, 0x200u);
    const MeshBuffer& m = marked->mesh;
    // The surface takes the place of the lowest vertex: with a top at 3900 the centre would be
    // 2000. The radius grows by the distance the centre drops.
    const float lowered = (100.0f + m.maximum.z) / 2;
    EXPECT_EQ(m.centre.z, lowered);
    EXPECT_NEAR(m.radius, plain->mesh.radius + (plain->mesh.centre.z - lowered), 1e-3);
}

// The surface rises and falls with the map table's waves, shifted by the map's phases: at tile
// corner (0, 0) phases of 2 tiles reach the table's crest (both sines 1).
TEST_F(TerrainChunkMeshTest, WavesLiftTheSurfaceOverTheLowestCorner)
{
    GameMapTable table(GameMapContext{folder_.path(), &mode_, true});
    table.init();
    ASSERT_EQ(gameMapTable, &table);
    TerrainCell cell(0, 0, TerrainCell::Context{map_.get(), nullptr, nullptr, {}, false});
    for (int i = 0; i < 64; ++i) {
        // Level 3 samples corners at 2000, 3184, 2912 and 2096. A crest of 100 lifts the surface
        // to 2090, so only corner (0, 0) can go under.
        cell.waterHeight[i] = 1990.0f; // just below corner (0, 0) at 2000
        cell.waveAmplitude[i] = 100.0f;
    }
    map_->cellUnderConstruction = &cell;
    EXPECT_EQ(build(0, 0, 3)->mesh.flags & 0x200u, 0u); // the wave is 0 at corner (0, 0)
    map_->waveXPhase = 2.0f;
    map_->waveYPhase = 2.0f;
    EXPECT_EQ(build(0, 0, 3)->mesh.flags & 0x200u, 0x200u);
    // The x phase stays at its crest, so this change alone takes the water away.
    map_->waveYPhase = 6.0f; // row 48: sine -1, the wave is 0 again
    EXPECT_EQ(build(0, 0, 3)->mesh.flags & 0x200u, 0u);
    map_->cellUnderConstruction = nullptr;
}

} // namespace terrainchunkmeshtest
