#pragma once
// What the maps need of the running game, which the world model cannot see: where the data lies,
// the game's mode word, the texture set chosen at start-up and whether a saved game is being read.

#include <cstdint>
#include <string>

struct GameMapContext {
    // The folder holding static/ and savegame/, without a trailing separator.
    std::string dataFolder;
    // 0 no game, 1 playing, 2 shutting down, 3 building the game or changing maps; null reads as 0.
    const int* gameMode = nullptr;
    // True: the maps' texture archives are texture16.%d, else texture8.%d.
    bool textures16 = false;
    // True while a saved game's processes are read; null reads as false.
    const bool* savedGameLoading = nullptr;
    // The setting TintProblemChunkCrossingItems: items crossing a cell edge without a footprint
    // are tinted green.
    bool tintChunkCrossingItems = false;
    // The game's smoothed frame rate, frames a second in 16.16 fixed point; null reads as 30.
    const std::uint32_t* frameRate = nullptr;
    // The world clock's time of day in clock units (9000 a minute); null reads as 0.
    std::uint32_t (*timeOfDay)() = nullptr;
};
