/*
 * Builds and takes down a small test world: terrain files and a type file in a temporary folder,
 * maps loaded from them, and a handle table that finds item stores by map number. buildWorld
 * writes the files before anything reads them. tearDownWorld undoes the process-wide parts, so a
 * later test does not meet leftovers.
 */
#include "tests/world/FastAreaWorld.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TerrainWriter.h"
#include "scene/WorldView.h"
#include "tests/support/TypeFileWriter.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

void FastAreaWorld::buildWorld(std::initializer_list<int> mapNumbers, int sizeTiles, const TerrainDataWriter* terrain,
                               const std::vector<Type>* types)
{
    using testsupport::TerrainWriter;
    const TerrainDataWriter flat = TerrainWriter::fromHeights(sizeTiles, sizeTiles, [](int, int) { return 0; });
    for (int number : mapNumbers)
        TerrainWriter::write(folder.path(), number, terrain ? *terrain : flat);
    std::filesystem::create_directories(folder.path() + "/savegame");
    std::filesystem::create_directories(folder.path() + "/RUNTIME");
    const std::string typesPath = folder.file("types.dat");
    testsupport::writeTypesFile(typesPath, types ? *types : testsupport::selfBasedTypes(typeCount));
    // A failed assertion leaves just this method, so a caller must check HasFatalFailure before
    // using the maps.
    ASSERT_TRUE(Type::init(typesPath));
    for (int number : mapNumbers) {
        maps[number] = std::make_unique<GameMap>(number, GameMapContext{folder.path(), &mode, false, &loadingSavedGame, false, nullptr,
                                                                        [] { return clockTime; }});
        ASSERT_TRUE(maps[number]->load());
    }
    // The lambda holds this, so tearDownWorld must replace it before the fixture goes; an unknown
    // map number yields null.
    ItemHandleTable::setStoreLookup([this](int number, bool) -> ItemHandleStore* {
        auto it = maps.find(number);
        return it == maps.end() ? nullptr : it->second->itemStore();
    });
}

void FastAreaWorld::tearDownWorld()
{
    clockTime = 0;
    maps.clear();
    ItemHandleTable::setStoreLookup({});
    ItemHandleTable::destroy();
    Type::shutdown();
}

void FastAreaWorld::aimOrbitCamera(WorldView& view)
{
    view.setScreenSize(640, 480, 16);
    view.setCameraMode(2);
    view.setCameraDistance(2000);
    // A quarter of pi in radians, negative to look down.
    view.setPitch(-0.7853982f);
    view.setFarClipDistance(5000.0f);
    view.setMiddleClipDistance(3500.0f);
}
