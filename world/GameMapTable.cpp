#include "world/GameMapTable.h"

#include "world/GameMap.h"

GameMapTable* gameMapTable = nullptr;

GameMapTable::GameMapTable()
{
    gameMapTable = this;
}

GameMapTable::~GameMapTable()
{
    destroyAll();
    if (gameMapTable == this)
        gameMapTable = nullptr;
}

GameMap* GameMapTable::getMap(int number)
{
    if (number < 0 || number >= mapCount)
        return nullptr;
    auto& slot = maps_[static_cast<std::size_t>(number)];
    if (!slot)
        slot = std::make_unique<GameMap>(number);
    return slot.get();
}

void GameMapTable::destroyAll()
{
    for (auto& slot : maps_)
        slot.reset();
}
