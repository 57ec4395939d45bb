/*
 * Checks how terrain cells pick a detail level, share cached meshes, close the gaps between
 * levels, and build and drop their display, collision and sound parts. The cell fixture writes a
 * rough map to a temporary folder, loads it, and keeps cells in a map through which they find
 * their neighbours. Cells lock meshes in a shared cache and use the loaded map and the view, so
 * cells have to go before these. The map counts mesh builds per frame, and a test resets that
 * count to begin a new frame. Two further tests drive the mesh cache alone.
 */
#include "world/fastarea/TerrainCell.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "scene/BitmapManager.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TerrainWriter.h"
#include "tests/world/WorldSoundLog.h"
#include "world/GameMap.h"
#include "world/fastarea/TerrainChunkMesh.h"
#include "world/fastarea/TerrainMeshCache.h"

namespace terraincelltest {

using testsupport::TerrainWriter;

constexpr int MapTiles = 64; // 8 x 8 cells
constexpr int Grid = MapTiles / 8;
// Indexed by direction: 0 is the row below in number, 1 the next column, 2 the next row, 3 the
// previous column. Opposite directions differ by 2, so d ^ 2 turns one round: 1 becomes 3, and 0
// becomes 2.
constexpr int ColumnStep[4] = {0, 1, 0, -1};
constexpr int RowStep[4] = {-1, 0, 1, 0};

// Rough heights, so that a coarse mesh's edge misses most of the fine mesh's edge vertices.
int fixtureHeight(int tx, int ty)
{
    // The remainder makes heights jump between 0 and 1996 in multiples of 4. At ty 0, tx 1 gives
    // 44 * 4 = 176, while tx 10 gives 1070 % 500 = 70, so 280.
    return ((tx * tx * 7 + ty * ty * 11 + tx * ty * 13 + tx * 37) % 500) * 4;
}

// Mesh positions are relative to the cell's centre, so two cells can be compared only after this
// shift. Column 3 has its centre at 3 * 1024 + 512 = 3584. The placed column and row are used, not
// the folded ones, and the height is left as it is.
Vector3 worldVertex(const TerrainCell& cell, const MeshBuffer& buffer, int vertex)
{
    const Vector3 p = buffer.position(vertex);
    return Vector3(p.x + 1024.0f * cell.placedColumn() + 512.0f, p.y + 1024.0f * cell.placedRow() + 512.0f, p.z);
}

// Height of the coarse cell's edge (direction d seen from the fine cell) at the fine vertex's
// position along the edge; fails when the point is off the edge's line or span.
float coarseEdgeHeight(const TerrainCell& coarse, int direction, const Vector3& point)
{
    const MeshBuffer& buffer = *coarse.meshCopy();
    const int side = TerrainCell::sideVertices(coarse.level());
    const bool alongX = direction == 0 || direction == 2;
    // A side of n vertices has n - 1 segments, hence the k + 1 bound. A point on a vertex shared
    // by two segments is answered by the first, with the same height either way.
    for (int k = 0; k + 1 < side; ++k) {
        const Vector3 a = worldVertex(coarse, buffer, TerrainCell::edgeVertex(side, direction ^ 2, k));
        const Vector3 b = worldVertex(coarse, buffer, TerrainCell::edgeVertex(side, direction ^ 2, k + 1));
        const float across = alongX ? point.y - a.y : point.x - a.x;
        // This check doesn't stop the search, and it runs for each segment tried, so one misplaced
        // vertex can report several failures.
        EXPECT_EQ(across, 0.0f) << "vertex off the shared edge's line";
        // Dividing by the signed segment length works whichever way the edge runs. From a.x 0 to
        // b.x 256, a point at 64 gives t = 0.25; with heights 100 and 300 the result is 150.
        const float t = alongX ? (point.x - a.x) / (b.x - a.x) : (point.y - a.y) / (b.y - a.y);
        if (t >= 0.0f && t <= 1.0f)
            return a.z + (b.z - a.z) * t;
    }
    // A fatal assertion can't be used in a function that returns a value, so the failure is
    // recorded and 0 is returned.
    ADD_FAILURE() << "vertex beyond the shared edge";
    return 0.0f;
}

class TerrainCellTest : public ::testing::Test {
protected:
    void SetUp() override { loadMap(0); }

    void loadMap(std::uint32_t mapFlags)
    {
        // Cells hold locks in the cache and pointers to the map, so they are deleted before the
        // cache is emptied and the map is replaced.
        cells_.clear();
        cache_.clear();
        TerrainDataWriter terrain = TerrainWriter::fromHeights(MapTiles, MapTiles, fixtureHeight);
        terrain.flags = mapFlags;
        TerrainWriter::write(folder_.path(), 5, terrain);
        map_ = std::make_unique<GameMap>(5, GameMapContext{folder_.path(), &mode_, true});
        // A failure here returns from this helper only; a test that calls it goes on to its next
        // statement.
        ASSERT_TRUE(map_->load());
    }

    TerrainCell::Context context()
    {
        // The detail setting is copied into the context, so a test must change useDetailLevels_
        // before it makes the cell. The map, view and cache are passed as plain pointers that the
        // fixture owns.
        TerrainCell::Context c;
        c.map = map_.get();
        c.view = &view_;
        c.meshCache = &cache_;
        c.useDetailLevels = useDetailLevels_;
        c.neighbourAt = [this](int column, int row) -> TerrainCell* {
            // Looks up the column and row that were given to add(), and gives null where no cell
            // was added, as at the edge of a test's group.
            auto it = cells_.find({column, row});
            return it == cells_.end() ? nullptr : it->second.get();
        };
        return c;
    }

    TerrainCell& add(int column, int row)
    {
        // Adding the same column and row again deletes the earlier cell. The returned reference
        // otherwise stays good while other cells are added, until cells_ is cleared.
        auto& slot = cells_[{column, row}];
        slot = std::make_unique<TerrainCell>(column, row, context());
        return *slot;
    }

    void placeEye(float x, float y) { view_.setEyePosition(Vector3(x, y, 0.0f)); }

    // Passes of level updates over every cell, each in a frame of its own, until no cell waits for
    // a mesh whose build was put off; answers the passes taken.
    int updateUntilBuilt()
    {
        int passes = 0;
        // The cap of 64 stops a cell that never gets its mesh from hanging the test; the answer is
        // then 64. A group that is complete after its first pass answers 1.
        for (bool waiting = true; waiting && passes < 64; ++passes) {
            map_->resetBuildCount();
            for (auto& [at, cell] : cells_)
                cell->updateLevel();
            waiting = false;
            for (auto& [at, cell] : cells_)
                waiting = waiting || cell->meshMissing();
        }
        return passes;
    }

    // Every edge vertex of the finer cell of each adjacent pair lies on the coarser cell's edge.
    void expectNoCracks()
    {
        for (auto& [at, cell] : cells_) {
            for (int d = 0; d < 4; ++d) {
                TerrainCell* other = cell->neighbour(d);
                // A lower level is a finer mesh, so an unequal pair is checked only from its finer
                // cell, whose vertices must lie on the other's segments. Pairs of equal level are
                // checked from both sides.
                if (!other || other->level() < cell->level() || !cell->meshCopy() || !other->meshCopy())
                    continue;
                const int side = TerrainCell::sideVertices(cell->level());
                for (int k = 0; k < side; ++k) {
                    const Vector3 p =
                        worldVertex(*cell, *cell->meshCopy(), TerrainCell::edgeVertex(side, d, k));
                    EXPECT_NEAR(p.z, coarseEdgeHeight(*other, d, p), 1e-3f)
                        << "cell " << at.first << "," << at.second << " level " << cell->level()
                        << " against level " << other->level() << ", direction " << d << ", vertex " << k;
                }
            }
        }
    }

    testsupport::TempDir folder_;
    int mode_ = 1;
    bool useDetailLevels_ = true;
    std::unique_ptr<GameMap> map_;
    WorldView view_;
    TerrainMeshCache cache_;
    // Declared last so that it is destroyed first, while the cache, view and map that the cells
    // use still exist.
    std::map<std::pair<int, int>, std::unique_ptr<TerrainCell>> cells_;
};

TEST_F(TerrainCellTest, StitchedEdgesLieOnTheCoarserNeighboursEdgeForEveryPairOfLevels)
{
    // The inner loop starts at fine, which gives 10 level pairs, each tried in 4 directions. Pairs
    // of equal level serve as the control, with no crack expected even before stitching.
    for (int fine = 0; fine <= 3; ++fine) {
        for (int coarse = fine; coarse <= 3; ++coarse) {
            for (int d = 0; d < 4; ++d) {
                SCOPED_TRACE("levels " + std::to_string(fine) + "/" + std::to_string(coarse) + ", direction " +
                             std::to_string(d));
                // Fresh cells have no mesh kept, so their builds are not put off, and the build
                // count needs no reset between cases.
                cells_.clear();
                cache_.clear();
                TerrainCell& a = add(3, 3);
                TerrainCell& b = add(3 + ColumnStep[d], 3 + RowStep[d]);
                ASSERT_TRUE(b.selectMesh(coarse));
                ASSERT_TRUE(a.selectMesh(fine));

                const int side = TerrainCell::sideVertices(fine);
                bool cracked = false;
                for (int k = 0; k < side; ++k) {
                    const Vector3 p = worldVertex(a, *a.meshCopy(), TerrainCell::edgeVertex(side, d, k));
                    // Once a crack is found the short circuit skips the remaining height look-ups.
                    // Selecting a mesh does not stitch by itself, which is why the crack can be
                    // seen here.
                    cracked = cracked || std::fabs(p.z - coarseEdgeHeight(b, d, p)) > 1e-3f;
                }
                EXPECT_EQ(cracked, fine != coarse) << "the fixture should show a crack before stitching";

                a.stitchEdge(d);
                expectNoCracks();
                // The neighbour's edge and the cached mesh are untouched.
                const MeshBuffer& cached = a.mesh()->mesh;
                for (int v = 0; v < cached.positionCount(); ++v) {
                    // Vertices are numbered row by row, side to a row. With a side of 5, direction
                    // 0 is 0 to 4, direction 2 is 20 to 24, direction 1 is 4, 9, 14, 19, 24, and
                    // direction 3 is 0, 5, 10, 15, 20.
                    const bool onEdge = (d == 0 && v < side) || (d == 2 && v >= side * (side - 1)) ||
                                        (d == 1 && v % side == side - 1) || (d == 3 && v % side == 0);
                    if (!onEdge) {
                        // Stitching changes heights in the cell's own copy, and the cached mesh
                        // supplies the originals. Off the stitched edge the two must agree
                        // exactly.
                        EXPECT_EQ(a.meshCopy()->position(v).z, cached.position(v).z) << "vertex " << v;
                    }
                }
                if (fine != coarse) {
                    EXPECT_EQ(a.neighbourLevel(d), coarse);
                }
            }
        }
    }
}

// Stitching to a coarser neighbour overwrites edge heights in the copy. When the neighbour becomes
// finer, stitching again must bring back the cached heights, not leave the old interpolated ones.
TEST_F(TerrainCellTest, EdgeHeightsComeBackWhenTheNeighbourIsAsFineAgain)
{
    TerrainCell& a = add(2, 2);
    TerrainCell& b = add(3, 2);
    ASSERT_TRUE(b.selectMesh(1));
    ASSERT_TRUE(a.selectMesh(0));
    a.stitchEdge(1);
    ASSERT_EQ(a.neighbourLevel(1), 1);

    // Cell b already has a mesh, so its next build may be put off when the frame's builds are used
    // up; the reset makes room for it.
    map_->resetBuildCount(); // a later frame
    ASSERT_TRUE(b.selectMesh(0));
    a.stitchEdge(1);
    EXPECT_EQ(a.neighbourLevel(1), 0);
    for (int v = 0; v < a.meshCopy()->positionCount(); ++v)
        EXPECT_EQ(a.meshCopy()->position(v).z, a.mesh()->mesh.position(v).z) << "vertex " << v;
}

// The normal the last corner using vertex has, or null when no corner uses it.
const float* cornerNormal(const MeshBuffer& buffer, int vertex)
{
    // Normals are stored per triangle corner, not per vertex, so the triangles have to be
    // searched. The result points into the buffer and is good only as long as the buffer is.
    const float* normal = nullptr;
    for (int t = 0; t < buffer.triangleCount(); ++t)
        for (int corner = 0; corner < 3; ++corner)
            if (MeshBuffer::field<std::int32_t>(buffer.getCorner(t, corner), MeshBuffer::CornerVertex) == vertex)
                normal = reinterpret_cast<const float*>(buffer.getCorner(t, corner) + MeshBuffer::CornerNormal);
    return normal;
}

TEST_F(TerrainCellTest, NewMeshTakesTheShadingNormalsOfItsNeighboursSeams)
{
    for (int level = 0; level <= 3; ++level) {
        cells_.clear();
        cache_.clear();
        TerrainCell& west = add(2, 2);
        TerrainCell& south = add(3, 1);
        ASSERT_TRUE(west.selectMesh(level));
        ASSERT_TRUE(south.selectMesh(level));
        // Added after both neighbours have their meshes, because the normals are taken over when
        // this cell's mesh is made.
        TerrainCell& cell = add(3, 2);
        ASSERT_TRUE(cell.selectMesh(level));
        const int side = TerrainCell::sideVertices(level);
        // Direction 3 leads to column 2 and direction 0 to row 1, matching the two neighbours
        // added above.
        for (const auto& [direction, other] : {std::pair{3, &west}, std::pair{0, &south}}) {
            // The south-west corner is on both seams; the west one is copied last.
            for (int k = direction == 0 ? 1 : 0; k < side; ++k) {
                const float* expected =
                    cornerNormal(other->mesh()->mesh, TerrainCell::edgeVertex(side, direction ^ 2, k));
                ASSERT_NE(expected, nullptr);
                const MeshBuffer& mine = cell.mesh()->mesh;
                const int vertex = TerrainCell::edgeVertex(side, direction, k);
                // Several triangles can meet at one seam vertex, so each corner that uses it is
                // compared, not just the first.
                for (int t = 0; t < mine.triangleCount(); ++t)
                    for (int corner = 0; corner < 3; ++corner) {
                        const std::uint8_t* record = mine.getCorner(t, corner);
                        if (MeshBuffer::field<std::int32_t>(record, MeshBuffer::CornerVertex) != vertex)
                            continue;
                        for (int i = 0; i < 3; ++i)
                            EXPECT_EQ(MeshBuffer::field<float>(record, MeshBuffer::CornerNormal + 4 * i),
                                      expected[i])
                                << "level " << level << " direction " << direction << " vertex " << k;
                    }
            }
        }
    }
}

TEST_F(TerrainCellTest, ChoosesTheLevelFromTheDistanceToTheEye)
{
    struct Case {
        float distance;
        bool detailLevels;
        int level;
    };
    // Each limit still belongs to the finer level: 3 cells (3072) is level 0, 5 cells (5120) level
    // 1 and 6 cells (6144) level 2. Half a unit more moves to the next level. The last case shows
    // that distance is ignored without detail levels.
    const std::vector<Case> cases = {
        {0.0f, true, 0},    {3072.0f, true, 0}, {3072.5f, true, 1}, {5120.0f, true, 1},
        {5120.5f, true, 2}, {6144.0f, true, 2}, {6144.5f, true, 3}, {6144.5f, false, 0},
    };
    for (const Case& c : cases) {
        useDetailLevels_ = c.detailLevels;
        TerrainCell cell(0, 3, context());
        // The cell's centre is at (512, 3584), and the eye moves along x only, so its distance is
        // exactly c.distance.
        placeEye(512.0f + c.distance, 3 * 1024.0f + 512.0f);
        EXPECT_EQ(cell.chooseLevel(), c.level) << "distance " << c.distance << " detail " << c.detailLevels;
    }
}

TEST_F(TerrainCellTest, OnePassOfUpdatesLeavesNoCracksAndReusesCachedMeshes)
{
    // Cell centres at 0, 1024, ..., 7168 from the eye: levels 0 0 0 0 1 1 2 3.
    for (int column = 0; column < Grid; ++column)
        for (int row = 2; row <= 4; ++row)
            add(column, row);
    placeEye(512.0f, 3 * 1024.0f + 512.0f);
    // New cells build whatever a frame's count of builds.
    ASSERT_EQ(updateUntilBuilt(), 1);
    // Column 4 is 4096 away and column 5 is 5120, both within level 1; column 6 at 6144 is still
    // level 2, and column 7 at 7168 is level 3.
    const std::vector<int> levels = {0, 0, 0, 0, 1, 1, 2, 3};
    for (int column = 0; column < Grid; ++column)
        EXPECT_EQ((cells_[{column, 3}]->level()), levels[column]) << "column " << column;
    expectNoCracks();
    // The 24 cells put one element each in the draw list. The same check after the levels have
    // changed twice shows that replaced elements leave it.
    EXPECT_EQ(static_cast<std::size_t>(view_.cameraDrawList().count()), cells_.size());

    // Away and back again within the cache's capacity: no build.
    placeEye(Grid * 1024.0f - 512.0f, 3 * 1024.0f + 512.0f);
    EXPECT_GT(updateUntilBuilt(), 1) << "cells with a mesh kept put off builds past the frame's count";
    expectNoCracks();
    map_->resetBuildCount();
    placeEye(512.0f, 3 * 1024.0f + 512.0f);
    for (auto& [at, cell] : cells_)
        cell->updateLevel();
    // The meshes of the first eye position are still cached, so returning takes them from there
    // and one pass is enough.
    EXPECT_EQ(map_->terrainBuildsThisFrame, 0);
    expectNoCracks();
    EXPECT_EQ(static_cast<std::size_t>(view_.cameraDrawList().count()), cells_.size());

    for (auto& [at, cell] : cells_)
        EXPECT_EQ(cell->displayElement()->flags & Element::FlagDrawnFirst, Element::FlagDrawnFirst);
    // Deleting the cells releases their locks but leaves the meshes in the cache, where later
    // cells could reuse them.
    cells_.clear();
    EXPECT_EQ(cache_.lockedCount(), 0u) << "deleted cells keep no lock";
    EXPECT_GT(cache_.size(), 0u);
}

TEST_F(TerrainCellTest, WithoutDetailLevelsEveryCellKeepsLevelZeroAndItsElement)
{
    useDetailLevels_ = false;
    TerrainCell& far = add(7, 3);
    // The eye is about 7799 units from the cell's centre, which would mean level 3 with detail
    // levels on. The second position is about 724 away, so the level would change between the
    // updates if the setting were ignored.
    placeEye(512.0f, 512.0f);
    far.updateLevel();
    Element* element = far.displayElement();
    ASSERT_NE(element, nullptr);
    placeEye(7 * 1024.0f, 3 * 1024.0f);
    far.updateLevel();
    EXPECT_EQ(far.level(), 0);
    // The same pointer shows that an update without a change of level does not rebuild the
    // element.
    EXPECT_EQ(far.displayElement(), element);
}

TEST_F(TerrainCellTest, DeferredBuildKeepsTheKeptMesh)
{
    TerrainCell& cell = add(1, 1);
    ASSERT_TRUE(cell.selectMesh(0));
    cell.buildDisplayElement();
    cell.releaseMesh();
    // Two builds use up the frame's allowance for a cell that has a mesh kept. The level 2 request
    // then fails, and the cell falls back to its level 0 mesh and reports the wanted one as
    // missing.
    map_->terrainBuildsThisFrame = 2;
    EXPECT_FALSE(cell.selectMesh(2));
    EXPECT_TRUE(cell.meshMissing());
    EXPECT_EQ(cell.level(), 0);
    ASSERT_NE(cell.meshCopy(), nullptr);

    map_->resetBuildCount();
    EXPECT_TRUE(cell.selectMesh(2));
    EXPECT_FALSE(cell.meshMissing());
    EXPECT_EQ(cell.keptLevel(), 0) << "the finest mesh stays kept";
}

TEST_F(TerrainCellTest, WrappedCellUsesTheFoldedMeshAtItsPlacedPosition)
{
    loadMap(GameMap::FlagWraps);
    // On a wrapping map of 8 cells a side, column -1 folds to 7 and row 10 folds to 2. The cell
    // takes its terrain from the folded place but is drawn at the place asked for.
    TerrainCell& cell = add(-1, Grid + 2);
    EXPECT_EQ(cell.column(), Grid - 1);
    EXPECT_EQ(cell.row(), 2);
    placeEye(-512.0f, (Grid + 2) * 1024.0f + 512.0f);
    // Level 0 shows that distance is measured from the placed centre, (-512, 10752), right under
    // the eye. The folded centre is over 11000 units away and would give level 3.
    EXPECT_EQ(cell.chooseLevel(), 0);
    cell.updateLevel();
    EXPECT_EQ(cell.meshKey(), TerrainMeshCache::key(Grid - 1, 2, MapTiles, 0));
    ASSERT_NE(cell.displayElement(), nullptr);
    EXPECT_EQ(cell.displayElement()->getPosition().x, -512.0f);
    EXPECT_EQ(cell.displayElement()->getPosition().y, (Grid + 2) * 1024.0f + 512.0f);

    cell.buildCollision();
    ASSERT_NE(cell.collisionElement(), nullptr);
    EXPECT_EQ(cell.collisionObject(), nullptr);
    // The target is the same folded cell, so the mesh still fits, and both existing elements have
    // to follow to the new position.
    cell.moveTo(Grid - 1, 2);
    EXPECT_EQ(cell.displayElement()->getPosition().x, (Grid - 1) * 1024.0f + 512.0f);
    EXPECT_EQ(cell.displayElement()->getPosition().y, 2 * 1024.0f + 512.0f);
    EXPECT_EQ(cell.collisionElement()->getPosition().x, (Grid - 1) * 1024.0f + 512.0f);
}

TEST_F(TerrainCellTest, SelectMeshGrowsAFullCacheWithNothingToEvict)
{
    // The first cell's locked mesh fills the cache, so the second insertion has nothing to evict.
    // Selecting a mesh then raises the capacity by 256 instead of failing.
    cache_.setCapacity(1);
    TerrainCell& a = add(0, 0);
    TerrainCell& b = add(4, 4);
    ASSERT_TRUE(a.selectMesh(0));
    ASSERT_TRUE(b.selectMesh(0));
    EXPECT_EQ(cache_.capacity(), 1u + 256u);
    EXPECT_TRUE(cache_.isLocked(b.meshKey()));
}

TEST_F(TerrainCellTest, CoarseLevelsOfACellShareItsTextureUntilTheCacheLetsThemGo)
{
    testsupport::ArchiveWriter archive(Grid * Grid);
    // Entries are ordered row by row with 8 to a row, so cell (3, 2) is entry 2 * 8 + 3 = 19.
    archive.entry(2 * Grid + 3, "pre-rendered cell (3, 2)");
    ASSERT_TRUE(archive.writeTo(folder_.path() + "/static/texture16.5"));
    // SetUp loaded the map before the archive existed, so the map is loaded again to find its
    // textures.
    loadMap(0);
    ASSERT_TRUE(map_->hasTextures());
    BitmapManager bitmaps("bitmaps.flx", "info.flx");
    currentBitmapManager = &bitmaps;

    TerrainCell& cell = add(3, 2);
    ASSERT_TRUE(cell.selectMesh(1));
    const int id = cell.mesh()->detailTexture;
    ASSERT_NE(id, -1);
    for (int level : {2, 3, 0}) {
        map_->resetBuildCount(); // a frame each
        ASSERT_TRUE(cell.selectMesh(level));
        EXPECT_EQ(cell.mesh()->detailTexture, level == 0 ? -1 : id) << "level " << level;
    }
    // The cached meshes of levels 1, 2 and 3 count one use each. Level 0 has no such texture and
    // adds none.
    EXPECT_EQ(detailTextureCount(id), 3);
    ASSERT_TRUE(bitmaps.isTextureIdInUse(id));
    EXPECT_FALSE(bitmaps.isTextureIdInUse(id == 8000 ? 8001 : 8000)) << "one id for the cell";

    // Deleting the cells isn't enough, since the cache still holds the meshes that use the
    // texture. Both are emptied while the bitmap manager exists, because the global pointer refers
    // to a local object.
    cells_.clear();
    cache_.clear();
    EXPECT_EQ(detailTextureCount(id), 0);
    EXPECT_FALSE(bitmaps.isTextureIdInUse(id));
    currentBitmapManager = nullptr;
}

// Without a collision world there is no collision object; the element is still made once.
TEST_F(TerrainCellTest, CollisionElementIsBuiltOnceAndKeptUntilDropped)
{
    constexpr std::uint32_t Mark = 0x100000; // no meaning of its own
    TerrainCell& cell = add(2, 2);
    cell.buildCollision();
    Element* element = cell.collisionElement();
    ASSERT_NE(element, nullptr);
    // The flag marks this very element. A pointer comparison alone could be fooled by a new
    // element made at the same address.
    element->flags |= Mark;

    map_->resetBuildCount();
    cell.buildCollision();
    // Releasing the display mesh must leave the collision part alone; the build count of 0 below
    // covers this call and both repeated builds.
    cell.releaseMesh();
    cell.buildCollision();
    EXPECT_EQ(cell.collisionElement(), element);
    EXPECT_EQ(cell.collisionElement()->flags & Mark, Mark);
    EXPECT_EQ(map_->terrainBuildsThisFrame, 0);

    cell.dropCollision();
    EXPECT_EQ(cell.collisionElement(), nullptr);
    EXPECT_EQ(cell.collisionMesh(), nullptr);
    cell.buildCollision();
    ASSERT_NE(cell.collisionElement(), nullptr);
    EXPECT_EQ(cell.collisionElement()->flags & Mark, 0u);
    // Counted since the reset above, this single build is the one made after the drop.
    EXPECT_EQ(map_->terrainBuildsThisFrame, 1);
}

// Contents don't matter to the cache tests, which look only at keys, order, locks and ownership.
std::unique_ptr<TerrainChunkMesh> smallMesh()
{
    return std::make_unique<TerrainChunkMesh>(2, 4);
}

TEST(TerrainMeshCacheTest, EvictsTheLeastRecentlyUsedUnlockedMesh)
{
    TerrainMeshCache cache;
    cache.setCapacity(3);
    for (int key : {10, 20, 30}) {
        auto mesh = smallMesh();
        // The third argument is true for an unlocked mesh, so 10 goes in locked and 20 and 30 can
        // be evicted. On success the cache takes the mesh and leaves the caller's pointer null; a
        // refused mesh stays with the caller.
        ASSERT_EQ(cache.insert(key, mesh, key != 10), TerrainMeshCache::Inserted);
        EXPECT_EQ(mesh, nullptr);
    }
    auto duplicate = smallMesh();
    EXPECT_EQ(cache.insert(20, duplicate, true), TerrainMeshCache::AlreadyPresent);
    EXPECT_NE(duplicate, nullptr);

    EXPECT_NE(cache.lookup(20), nullptr); // 30 is now the oldest unlocked
    auto mesh = smallMesh();
    // The order of unlocked meshes is now 30, 20, so 30 makes room. Mesh 10 is older than both but
    // is locked and passed over.
    EXPECT_EQ(cache.insert(40, mesh, true), TerrainMeshCache::Inserted);
    EXPECT_FALSE(cache.contains(30));
    EXPECT_TRUE(cache.contains(10) && cache.contains(20) && cache.contains(40));

    // Locking and unlocking move 20 out of and back to the newest end.
    EXPECT_TRUE(cache.lock(20));
    // Before this pair of calls 20 was older than 40; unlocking puts it behind 40, so inserting 50
    // evicts 40.
    EXPECT_TRUE(cache.unlock(20));
    mesh = smallMesh();
    EXPECT_EQ(cache.insert(50, mesh, true), TerrainMeshCache::Inserted);
    EXPECT_FALSE(cache.contains(40));
    EXPECT_TRUE(cache.contains(20));

    // Removal works on the locked mesh too and hands it back; a second removal finds nothing and
    // gives null.
    EXPECT_NE(cache.remove(10), nullptr);
    EXPECT_EQ(cache.remove(10), nullptr);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}

TEST(TerrainMeshCacheTest, FullOfLockedMeshesRefusesAndKeepsTheMesh)
{
    TerrainMeshCache cache;
    cache.setCapacity(1);
    auto first = smallMesh();
    ASSERT_EQ(cache.insert(1, first, false), TerrainMeshCache::Inserted);
    auto second = smallMesh();
    // The cache itself doesn't grow: it reports that it is full and leaves the mesh with the
    // caller, who may raise the capacity and try again.
    EXPECT_EQ(cache.insert(2, second, true), TerrainMeshCache::Full);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(cache.size(), 1u);
}

} // namespace terraincelltest

namespace terraincelltest {

// The ambience a cell starts with its display element: marked water by its attribute, else the
// ocean over water outside dungeons; it stops with the element and is never removed twice.
TEST_F(TerrainCellTest, AmbientSoundFollowsTheDisplayElement)
{
    struct Case {
        const char* name;
        std::uint32_t waterHeight;
        std::uint32_t mapFlags;
        std::uint32_t cellFlags;
        int kind; // -1: none
    };
    // Both flags are needed before the attribute bits decide the sound. With the marker alone, the
    // last case ignores its attribute and gets the ocean sound from the water height.
    const std::uint32_t marked = TerrainCell::FlagWaterMarker | TerrainCell::FlagLoaded;
    // A loaded marker takes precedence over the water height: without an attribute it gives
    // silence even over water. Of the two map flag values tried, 1 silences the ocean and 2 does
    // not.
    const Case cases[] = {
        {"water", 5000, 0, 0, 0},
        {"dry land", 0, 0, 0, -1},
        {"water in a dungeon", 5000, 1, 0, -1},
        {"water on a roofed map", 5000, 2, 0, 0},
        {"marked swamp", 0, 0, marked | 0x10, 2},
        {"marked lava", 0, 0, marked | 0x20, 3},
        {"marked river", 0, 0, marked | 0x30, 1},
        {"marked without attribute over water", 5000, 0, marked, -1},
        {"water marker not loaded", 5000, 0, TerrainCell::FlagWaterMarker | 0x10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cells_.clear();
        cache_.clear();
        map_->flags = c.mapFlags;
        map_->waterHeight = c.waterHeight;
        // A new log for each case starts its handles at 1 again, which the removal checks below
        // rely on.
        WorldSoundLog sound;
        TerrainCell& cell = add(3, 2);
        cell.flags = c.cellFlags;
        ASSERT_TRUE(cell.selectMesh(0));
        cell.buildDisplayElement();
        if (c.kind < 0) {
            EXPECT_TRUE(sound.ambients.empty());
            EXPECT_FALSE(cell.ambientSoundPlaying());
            continue;
        }
        ASSERT_EQ(sound.ambients.size(), 1u);
        EXPECT_EQ(sound.ambients[0].kind, c.kind);
        EXPECT_EQ(sound.ambients[0].position.x, 3 * 1024 + 512);
        EXPECT_EQ(sound.ambients[0].position.y, 2 * 1024 + 512);
        // A rebuilt element moves its ambience: the old one goes first.
        cell.buildDisplayElement();
        // The log keeps each start, even of a sound since stopped, so the rebuild makes it two
        // entries, with handle 1 removed.
        ASSERT_EQ(sound.ambients.size(), 2u);
        EXPECT_EQ(sound.removedHandles, std::vector<std::int32_t>{1});
        cell.releaseMesh();
        EXPECT_EQ(sound.removedHandles, (std::vector<std::int32_t>{1, 2}));
        EXPECT_FALSE(cell.ambientSoundPlaying());
        cells_.clear();
        // The cell's sound already stopped with the released mesh, so deleting the cell must add
        // no third removal.
        EXPECT_EQ(sound.removedHandles.size(), 2u);
    }
}

TEST_F(TerrainCellTest, CellsStayQuietWithoutSoundAndStopTheirAmbienceWhenDeleted)
{
    // Both cells lie over water on a map without flags, so only the presence of the sound log
    // separates the silent one from the other.
    map_->waterHeight = 5000;
    {
        TerrainCell& quiet = add(1, 1);
        ASSERT_TRUE(quiet.selectMesh(0));
        quiet.buildDisplayElement();
        EXPECT_FALSE(quiet.ambientSoundPlaying());
    }
    WorldSoundLog sound;
    TerrainCell& cell = add(4, 4);
    ASSERT_TRUE(cell.selectMesh(0));
    cell.buildDisplayElement();
    ASSERT_EQ(sound.ambients.size(), 1u);
    // Deletes a cell that still has its display element, along with the quiet one. Just one handle
    // is removed, as the quiet cell had no sound to stop.
    cells_.clear();
    EXPECT_EQ(sound.removedHandles, std::vector<std::int32_t>{sound.ambients[0].handle});
}

} // namespace terraincelltest
