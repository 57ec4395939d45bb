#pragma once
// The table of the 256 game maps, each made and loaded on first use and kept until the game is torn
// down or a saved game is loaded.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "world/GameMapContext.h"

class GameMap;

class GameMapTable {
public:
    static constexpr int mapCount = 256;
    static constexpr int waveTableSize = 64;

    explicit GameMapTable(GameMapContext context = {});
    ~GameMapTable();
    GameMapTable(const GameMapTable&) = delete;
    GameMapTable& operator=(const GameMapTable&) = delete;

    // Empties the slots, loads map 0 as npcPossessionsMap (null when it cannot be loaded) and builds
    // waveTable. At start-up and after a saved game was read.
    void init();
    // The map of that number, loaded on first use; null outside 0 to 255, when its terrain cannot be
    // loaded (the slot stays empty), or when a loaded map's files cannot be reopened (it stays).
    GameMap* getMap(int number);
    // Why the last getMap that loaded a map failed: the terrain file and what is wrong with it.
    const std::string& lastLoadError() const { return lastLoadError_; }
    // The map of that number when it is loaded, else null; loads nothing.
    GameMap* findMap(int number) const;
    // Whether map number's terrain covers the world point (x, y), 128 units per tile: false outside
    // 0 to 255, for a terrain file missing or refused, and beyond its width or height. A map that is
    // not loaded has its terrain file read for the answer and stays unloaded.
    bool terrainCovers(int number, std::int32_t x, std::int32_t y) const;
    // Destroys every map, in slot order.
    void destroyAll();

    const GameMapContext& context() const { return context_; }

    // Map 0, whose store holds the items NPCs carry; owned by its slot.
    GameMap* npcPossessionsMap = nullptr;
    // [i][j] = (sin(2 pi i / 64) + sin(2 pi j / 64)) / 2, i the row.
    std::array<std::array<float, waveTableSize>, waveTableSize> waveTable{};

private:
    GameMapContext context_;
    std::string lastLoadError_;
    std::array<std::unique_ptr<GameMap>, mapCount> maps_;
};

// Published by the constructor.
extern GameMapTable* gameMapTable;
