#pragma once
// Places a sample map's items in a map item store and writes the store's pool files into a game
// folder: static/fixed.N (compact records: top-level items of immovable types, weight 255) and
// RUNTIME/nonfixed.N (full records: every other item, containers with their contents).

#include <array>
#include <string>

#include "tools/SampleWorld.h"

class Item;
class MapItemStore;

class SampleItemWriter {
public:
    // The map's terrain file must already be in gameFolder/static. False, with the path that could
    // not be read or written in failedPath, when the terrain does not load, a store cell has no
    // room for an item or a pool file cannot be written.
    static bool write(const SampleWorld& world, const SampleWorld::Map& map, const std::string& gameFolder,
                      std::string& failedPath);
    // The item's trigger script ids, codes 0 to 3 (0: none): 0 and 1 in property 62, 2 and 3 in
    // property 59, low half first.
    static void setTriggers(MapItemStore& store, Item* item, const std::array<int, 4>& triggers);
};
