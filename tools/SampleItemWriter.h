#pragma once
// Places a sample map's items in a map item store and writes the store's pool files into a game
// folder: static/fixed.N (compact records: top-level items of immovable types, weight 255) and
// RUNTIME/nonfixed.N (full records: every other item, containers with their contents).

#include <string>

#include "tools/SampleWorld.h"

class SampleItemWriter {
public:
    // The map's terrain file must already be in gameFolder/static. False, with the path that could
    // not be read or written in failedPath, when the terrain does not load, a store cell has no
    // room for an item or a pool file cannot be written.
    static bool write(const SampleWorld& world, const SampleWorld::Map& map, const std::string& gameFolder,
                      std::string& failedPath);
};
