#include "world/GameMap.h"

GameMap::GameMap(int number) : number(number), loaded(true)
{
}
