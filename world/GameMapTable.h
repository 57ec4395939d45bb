#pragma once
// The table of the 256 game maps, each made on first use and kept until the game is torn down.

#include <array>
#include <memory>

class GameMap;

class GameMapTable {
public:
    static constexpr int mapCount = 256;

    GameMapTable();
    ~GameMapTable();
    GameMapTable(const GameMapTable&) = delete;
    GameMapTable& operator=(const GameMapTable&) = delete;

    // The map of that number, made on first use; null outside 0 to 255.
    GameMap* getMap(int number);
    // Destroys every map, in slot order.
    void destroyAll();

private:
    std::array<std::unique_ptr<GameMap>, mapCount> maps_;
};

// Published by the constructor.
extern GameMapTable* gameMapTable;
