#pragma once
// One flat 64 x 64-tile map loaded through a map table in a temporary folder, with types 0 to 1599
// (type 1550 based on the area marker type) and the map's store as the current store.

#include <memory>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"

class MapItemStore;

class MapTableWorld : public ::testing::Test {
protected:
    static constexpr int MapNumber = 5;
    static constexpr int MarkerType = 1550;

    void SetUp() override;
    void TearDown() override;

    MapItemStore& store() { return *map->itemStore(); }
    // Full records of the type anywhere on the map.
    int itemsOfType(int type);

    testsupport::TempDir folder;
    int mode = 1;
    std::unique_ptr<GameMapTable> maps;
    GameMap* map = nullptr;
};
