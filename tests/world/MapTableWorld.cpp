/*
 * Builds a small world on disk, loads it through a map table and points the process-wide item
 * handle state at it, so a derived test starts with a usable map. Set-up order matters: the
 * terrain and type files are written before they are read, and the map is loaded before its store
 * becomes current. Tear-down lets go of the shared pointers first and shuts the types down last.
 */
#include "tests/world/MapTableWorld.h"

#include <filesystem>
#include <vector>

#include "tests/support/TerrainWriter.h"
#include "tests/support/TypeFileWriter.h"
#include "world/Area.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

void MapTableWorld::SetUp()
{
    using testsupport::TerrainWriter;
    TerrainWriter::write(folder.path(), MapNumber, TerrainWriter::fromHeights(64, 64, [](int, int) { return 0; }));
    std::filesystem::create_directories(folder.path() + "/savegame");
    std::filesystem::create_directories(folder.path() + "/RUNTIME");
    std::vector<Type> types = testsupport::selfBasedTypes(1600);
    types[MarkerType] = testsupport::makeType(Area::MarkerBaseType);
    testsupport::writeTypesFile(folder.file("types.dat"), types);
    ASSERT_TRUE(Type::init(folder.file("types.dat")));
    maps = std::make_unique<GameMapTable>(GameMapContext{folder.path(), &mode, false, nullptr});
    map = maps->getMap(MapNumber);
    ASSERT_NE(map, nullptr);
    ItemHandleTable::setStoreLookup([this](int number, bool) -> ItemHandleStore* {
        // The lambda reads maps through this fixture, so the lookup must be replaced before the
        // fixture goes; TearDown does so.
        GameMap* found = maps->findMap(number);
        return found ? found->itemStore() : nullptr;
    });
    currentItemStore = map->itemStore();
    ItemHandleTable::setCurrentStore(currentItemStore);
}

void MapTableWorld::TearDown()
{
    // Both pointers refer to the map's store, so they are cleared before the map table is
    // destroyed.
    currentItemStore = nullptr;
    ItemHandleTable::setCurrentStore(nullptr);
    maps.reset();
    ItemHandleTable::setStoreLookup({});
    ItemHandleTable::destroy();
    Type::shutdown();
}

int MapTableWorld::itemsOfType(int type)
{
    int n = 0;
    for (int sy = 0; sy < 8; ++sy)
        for (int sx = 0; sx < 8; ++sx)
            store().forEachInSubCell(store().full(), sx, sy, [&](Item* item) { n += item->type() == type; });
    return n;
}
