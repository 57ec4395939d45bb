#include "world/GameMapTable.h"

#include <cmath>
#include <numbers>

#include "world/GameMap.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"

GameMapTable* gameMapTable = nullptr;

GameMapTable::GameMapTable(GameMapContext context) : context_(std::move(context))
{
    gameMapTable = this;
    ItemHandleTable::setStoreLookup([this](int number, bool load) -> ItemHandleStore* {
        GameMap* map = load ? getMap(number) : findMap(number);
        return map ? map->itemStore() : nullptr;
    });
}

GameMapTable::~GameMapTable()
{
    destroyAll();
    if (gameMapTable == this) {
        gameMapTable = nullptr;
        ItemHandleTable::setStoreLookup({});
    }
}

void GameMapTable::init()
{
    destroyAll();
    npcPossessionsMap = getMap(0);
    for (int i = 0; i < waveTableSize; ++i) {
        for (int j = 0; j < waveTableSize; ++j) {
            const double step = 2.0 * std::numbers::pi / waveTableSize;
            waveTable[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                static_cast<float>((std::sin(step * i) + std::sin(step * j)) / 2.0);
        }
    }
}

GameMap* GameMapTable::getMap(int number)
{
    if (number < 0 || number >= mapCount)
        return nullptr;
    auto& slot = maps_[static_cast<std::size_t>(number)];
    if (!slot) {
        auto map = std::make_unique<GameMap>(number, context_);
        if (!map->load()) {
            lastLoadError_ = map->loadError();
            return nullptr;
        }
        slot = std::move(map);
        return slot.get();
    }
    if (!slot->openFiles()) {
        lastLoadError_ = slot->terrainPath() + " cannot be opened again";
        return nullptr;
    }
    return slot.get();
}

GameMap* GameMapTable::findMap(int number) const
{
    if (number < 0 || number >= mapCount)
        return nullptr;
    return maps_[static_cast<std::size_t>(number)].get();
}

void GameMapTable::destroyAll()
{
    for (auto& slot : maps_)
        slot.reset();
    npcPossessionsMap = nullptr;
}
