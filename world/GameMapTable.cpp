/*
 * Hands out maps by number, loading each on first request and storing it only if that succeeds, so
 * a failed map is tried afresh next time. The constructor publishes the table and gives item
 * handles a store lookup through it; the destructor withdraws both. init() must run before map 0
 * or the wave table is used.
 */
#include "world/GameMapTable.h"

#include <cmath>
#include <numbers>

#include "core/MappedFile.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"
#include "world/GameMap.h"
#include "world/TerrainFile.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"

GameMapTable* gameMapTable = nullptr;

GameMapTable::GameMapTable(GameMapContext context) : context_(std::move(context))
{
    gameMapTable = this;
    // The lambda holds this, so it must be withdrawn before the table dies. Without load, an
    // unloaded map yields null.
    ItemHandleTable::setStoreLookup([this](int number, bool load) -> ItemHandleStore* {
        GameMap* map = load ? getMap(number) : findMap(number);
        return map ? map->itemStore() : nullptr;
    });
}

GameMapTable::~GameMapTable()
{
    // The maps go while the global pointer and the lookup still stand, so their destruction can
    // use both.
    destroyAll();
    // A newer table may have replaced this one; its registration is left alone.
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
            // One sine period spans the 64 entries: [16][16] is 1, [16][0] is 0.5.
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
        // The slot stays empty while load() runs, so findMap() gives null for this number until it
        // returns.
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

bool GameMapTable::terrainCovers(int number, std::int32_t x, std::int32_t y) const
{
    if (number < 0 || number >= mapCount || x < 0 || y < 0)
        return false;
    const auto covers = [&](std::uint32_t width, std::uint32_t height) {
        // The 64-bit product cannot overflow. A width of 64 tiles covers x up to 8191.
        return static_cast<std::uint64_t>(x) < std::uint64_t{width} * 128 &&
               static_cast<std::uint64_t>(y) < std::uint64_t{height} * 128;
    };
    if (const GameMap* map = findMap(number); map && map->loaded)
        return covers(map->terrain().width, map->terrain().height);
    const std::string path = GameMap::terrainPathOf(context_, number);
    MappedFile file;
    TerrainFile terrain;
    // The order matters: the size is read only after a successful parse, and OPEN_EXISTING never
    // creates a file.
    return win::fileExists(path.c_str()) &&
           file.open(path.c_str(), win::GENERIC_READ, 0, win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL) &&
           terrain.parse(file.data(), file.size()) && covers(terrain.width, terrain.height);
}

void GameMapTable::destroyAll()
{
    // Pointers obtained from getMap() dangle after this.
    for (auto& slot : maps_)
        slot.reset();
    npcPossessionsMap = nullptr;
}
