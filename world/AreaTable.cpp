#include "world/AreaTable.h"

#include "world/GameMap.h"

AreaTable* areaTable = nullptr;

AreaTable::AreaTable()
{
    areaTable = this;
}

AreaTable::~AreaTable()
{
    if (areaTable == this)
        areaTable = nullptr;
}

void AreaTable::selectAreas(GameMap* map)
{
    selectedMap_ = map ? map->number : -1;
}

void AreaTable::update()
{
}
