#include "world/GameMapTable.h"

GameMapTable* gameMapTable = nullptr;

GameMapTable::GameMapTable()
{
    gameMapTable = this;
}

GameMapTable::~GameMapTable()
{
    if (gameMapTable == this)
        gameMapTable = nullptr;
}
