#pragma once
// Flat maps with empty item stores in a temporary data folder, the type database and the handle
// table's store lookup: the world the fast-area tests run in.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "tests/support/TempDir.h"
#include "world/GameMap.h"
#include "world/TerrainDataWriter.h"
#include "world/Type.h"

class WorldView;

class FastAreaWorld {
protected:
    static constexpr int FirstMap = 7;
    static constexpr int SecondMap = 8;
    static constexpr int SizeTiles = 128; // 16 x 16 fast-area cells
    static constexpr std::uint16_t PlainA = 1300;
    static constexpr std::uint16_t PlainB = 1301;

    // The game's orbit camera on a 640 x 480 screen: 2000 units behind its target, 45 degrees
    // down, the far clip distance 5000 and the middle one 3500.
    static void aimOrbitCamera(WorldView& view);
    // Loads the maps (sizeTiles x sizeTiles, height 0 unless terrain is given) with types 0 to
    // typeCount - 1, each its own base type unless types are given; fails the test on error.
    void buildWorld(std::initializer_list<int> mapNumbers, int sizeTiles, const TerrainDataWriter* terrain = nullptr,
                    const std::vector<Type>* types = nullptr);
    void tearDownWorld();

    testsupport::TempDir folder;
    int typeCount = 1400;  // the types the database holds, 0 to typeCount - 1
    int mode = 1;  // the game mode the maps' context reads
    bool loadingSavedGame = false;  // whether the maps' context says a saved game is being read
    static inline std::uint32_t clockTime = 0;  // the time of day the maps' context reads
    std::map<int, std::unique_ptr<GameMap>> maps;
};
