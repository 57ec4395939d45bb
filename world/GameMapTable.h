#pragma once
// The table of the 256 game maps. For now it is made by start-up and holds no loaded map.

class GameMapTable {
public:
    static constexpr int mapCount = 256;

    GameMapTable();
    ~GameMapTable();
    GameMapTable(const GameMapTable&) = delete;
    GameMapTable& operator=(const GameMapTable&) = delete;
};

// Published by the constructor.
extern GameMapTable* gameMapTable;
