#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "scene/WorldView.h"
#include "tests/support/TempDir.h"
#include "tests/world/FastAreaTestFixture.h"
#include "tests/world/FastAreaWorld.h"
#include "tests/world/UsecodeEventLog.h"
#include "tests/support/TerrainWriter.h"
#include "tests/support/TypeFileWriter.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/UsecodeEventSink.h"
#include "world/fastarea/TerrainCell.h"
#include "world/fastarea/TerrainChunkMesh.h"


namespace {

using namespace fastareatest;

TEST_F(FastAreaTest, WaterTablesFollowTheMarkers)
{
    constexpr std::uint16_t WaterMarker = 3030;
    auto marker = [&](std::int32_t x, std::int32_t y, std::int16_t z, std::uint16_t tag) {
        Item* item = place(FirstMap, WaterMarker, x, y);
        EXPECT_NE(item, nullptr);
        if (item) {
            item->setZ(z);
            item->setTag(tag);
        }
        return item;
    };
    // On the corner of tile (2, 3) of cell (8, 8); a fixed-rectangle marker inside cell (7, 8).
    Item* corner = marker(8 * 1024 + 256, 8 * 1024 + 384, 1500, 20 | 0x1000 | (2 << 13));
    marker(7 * 1024 + 500, 8 * 1024 + 500, 900, 30 | 0x8000);
    lookAt(8704, 8704, true);
    const GameMap& map = *maps[FirstMap];
    const float water = static_cast<float>(map.waterHeight);
    TerrainCell* centre = area->getTerrainCell(8, 8);
    TerrainCell* fixedCell = area->getTerrainCell(7, 8);
    TerrainCell* plain = area->getTerrainCell(9, 8);
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(fixedCell, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(centre->waterHeight[2 * 8 + 3], 1500.0f);
    EXPECT_EQ(centre->waveAmplitude[2 * 8 + 3], 20.0f);
    // A neighbouring tile is pulled part of the way towards the marker.
    EXPECT_GT(centre->waterHeight[3 * 8 + 3], water);
    EXPECT_LT(centre->waterHeight[3 * 8 + 3], 1500.0f);
    EXPECT_EQ(centre->flags & 0x248u, TerrainCell::FlagWaterMarker | TerrainCell::FlagMarkedWater);
    EXPECT_EQ(fixedCell->flags & TerrainCell::FlagFixedRectangle, TerrainCell::FlagFixedRectangle);
    EXPECT_EQ(centre->flags & TerrainCell::AttributeMask, 0x20u);
    for (int t = 0; t < 64; ++t) {
        EXPECT_EQ(fixedCell->waterHeight[t], 900.0f);
        EXPECT_EQ(fixedCell->waveAmplitude[t], 30.0f);
        EXPECT_EQ(plain->waterHeight[t], water);
        EXPECT_EQ(plain->waveAmplitude[t], map.waveAmplitude);
    }
    EXPECT_EQ(plain->flags & TerrainCell::FlagWaterMarker, 0u);
    // The map answers from the loaded cell under the point, outside the loaded cells its own values.
    const float atCorner[2] = {8 * 1024 + 2 * 128 + 5.0f, 8 * 1024 + 3 * 128 + 70.0f};
    EXPECT_EQ(map.getWaterHeight(atCorner[0], atCorner[1]), 1500.0f);
    EXPECT_EQ(map.getWaveHeight(atCorner[0], atCorner[1]), 20.0f);
    EXPECT_EQ(map.getCellAttribute(atCorner[0], atCorner[1]), 2);
    EXPECT_EQ(map.getWaterHeight(7 * 1024 + 10.0f, 8 * 1024 + 10.0f), 900.0f);
    ASSERT_EQ(area->cellFlags(12, 8), 0u);
    EXPECT_EQ(map.getWaterHeight(12 * 1024 + 10.0f, 8 * 1024 + 10.0f), water);
    EXPECT_EQ(map.getWaveHeight(12 * 1024 + 10.0f, 8 * 1024 + 10.0f), map.waveAmplitude);
    EXPECT_EQ(map.getCellAttribute(12 * 1024 + 10.0f, 8 * 1024 + 10.0f), 0);

    corner->setZ(1400);
    area->refreshWaterAround(corner);
    EXPECT_EQ(centre->waterHeight[2 * 8 + 3], 1400.0f);
    // The store refreshes the cells a marker leaves and the cells it comes to.
    ASSERT_NE(store(FirstMap).unlinkItem(corner), nullptr);
    EXPECT_EQ(centre->waterHeight[2 * 8 + 3], water);
    ASSERT_NE(store(FirstMap).placeItem(8 * 1024 + 256, 8 * 1024 + 384, 1300, nullptr), nullptr);
    EXPECT_EQ(centre->waterHeight[2 * 8 + 3], 1300.0f);

    // A terrain object kept from the last pass while its cell was not shown (ring only) is
    // refreshed when a pass takes it on; a marker's height change alone refreshes nothing.
    marker(10 * 1024 + 256, 8 * 1024 + 384, 1200, 20);
    TerrainCell* ring = area->getTerrainCell(10, 8);
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(area->cellFlags(10, 8) & FastAreaCell::flagShown, 0u);
    EXPECT_NE(ring->waterHeight[2 * 8 + 3], 1200.0f);
    lookAt(9728, 8704);
    ASSERT_EQ(area->getTerrainCell(10, 8), ring);
    EXPECT_EQ(ring->waterHeight[2 * 8 + 3], 1200.0f);
}

TEST_F(FastAreaTest, WaterTableValuesAroundAMarker)
{
    rebuildWithWater(1000, 6.5f);
    ASSERT_FALSE(HasFatalFailure());
    // 300 units above the map's water, wave amplitude 2: below the map's 6.5.
    const float mx = 8 * 1024 + 300;
    const float my = 8 * 1024 + 316;
    Item* marker = place(FirstMap, 3030, static_cast<std::int32_t>(mx), static_cast<std::int32_t>(my));
    ASSERT_NE(marker, nullptr);
    marker->setZ(1300);
    marker->setTag(2);
    lookAt(8704, 8704, true);

    // Tile (a, b) of cell (column, row): within nine columns and eight rows of the corner nearest
    // the marker, pulled towards it by 512 / (d + 512) and faded by sqrt((512 - d) / 512), d the
    // distance from the marker to the tile's lower corner; elsewhere the map's values.
    auto expectedWater = [&](int column, int row, int a, int b) {
        const float ox = static_cast<float>(column * 1024);
        const float oy = static_cast<float>(row * 1024);
        const int a0 = -static_cast<int>(std::trunc(-0.5f - (mx - ox) / 128.0f));
        const int b0 = -static_cast<int>(std::trunc(-0.5f - (my - oy) / 128.0f));
        if (a < a0 - 4 || a > a0 + 4 || b < b0 - 4 || b > b0 + 3)
            return 1000.0f;
        const float d = std::hypot(mx - (ox + 128.0f * a), my - (oy + 128.0f * b));
        const float fade = std::sqrt(std::max(0.0f, (512.0f - d) / 512.0f));
        return fade * 300.0f * 512.0f / (d + 512.0f) + 1000.0f;
    };
    for (const auto& [column, row] : std::vector<std::pair<int, int>>{{8, 8}, {7, 8}, {8, 7}, {9, 8}, {8, 9}}) {
        const TerrainCell* terrain = area->getTerrainCell(column, row);
        ASSERT_NE(terrain, nullptr) << column << ", " << row;
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b) {
                SCOPED_TRACE(testing::Message() << "cell " << column << ", " << row << " tile " << a << ", " << b);
                EXPECT_NEAR(terrain->waterHeight[a * 8 + b], expectedWater(column, row, a, b), 0.01f);
                // A wave below the map's is held at the map's: its pull is clamped at 0.
                EXPECT_EQ(terrain->waveAmplitude[a * 8 + b], 6.5f);
            }
    }
    const TerrainCell& home = *area->getTerrainCell(8, 8);
    EXPECT_NEAR(home.waterHeight[2 * 8 + 2], 1242.156f, 0.01f);
    // Row 6 lies within 512 units of the marker but outside the window of rows.
    EXPECT_EQ(home.waterHeight[2 * 8 + 6], 1000.0f);
    EXPECT_NEAR(area->getTerrainCell(8, 7)->waterHeight[2 * 8 + 7], 1057.479f, 0.01f);
}

// Collision meshes are built outside a level update: a cell whose water marker is marked still
// has water, on a map whose water lies below all its ground.
TEST_F(FastAreaTest, CollisionMeshOfAMarkedCellHasWater)
{
    rebuildWithWater(0, 0.0f);
    ASSERT_FALSE(HasFatalFailure());
    Item* marker = place(FirstMap, 3030, 8 * 1024 + 256, 8 * 1024 + 384);
    ASSERT_NE(marker, nullptr);
    marker->setZ(-100);
    marker->setTag(0x1000);
    lookAt(8704, 8704, true);
    TerrainCell* marked = area->getTerrainCell(8, 8);
    TerrainCell* plain = area->getTerrainCell(9, 8);
    ASSERT_NE(marked, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(marked->flags & TerrainCell::FlagMarkedWater, TerrainCell::FlagMarkedWater);
    ASSERT_EQ(plain->flags & TerrainCell::FlagMarkedWater, 0u);

    ASSERT_EQ(area->activateCells(8704, 8704, 9728, 8704, false), 1);
    ASSERT_EQ(maps[FirstMap]->cellUnderConstruction, nullptr);
    ASSERT_NE(marked->collisionMesh(), nullptr);
    ASSERT_NE(plain->collisionMesh(), nullptr);
    EXPECT_EQ(marked->collisionMesh()->mesh.flags & 0x200u, 0x200u);
    EXPECT_EQ(plain->collisionMesh()->mesh.flags & 0x200u, 0u);
}

} // namespace
