#pragma once
// The areas of the maps (areas.flx, 4096 entries, entry n holding area n) and what they do for
// the current map: the anchored areas, kept ordered by distance from the avatar, run their
// markers' trigger scripts when the avatar walks in (script 0) and out (script 1); the spawning
// areas may create an item in each terrain cell of the fast area built with its centre inside them.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/WorldPoint.h"
#include "world/Area.h"

class FlexFile;
class GameMap;
class Item;

class AreaTable {
public:
    static constexpr int Capacity = 4096;

    // Opens (creating it empty when missing) the archive at path and loads every non-empty entry;
    // writable opens it read-write. When the archive can be neither created nor opened the table
    // stays empty and is not published.
    explicit AreaTable(const std::string& path, bool writable = false);
    ~AreaTable();
    AreaTable(const AreaTable&) = delete;
    AreaTable& operator=(const AreaTable&) = delete;

    // Reads entry n into area n: 0 loaded, -1 an empty entry or kind 0, -2 another kind or a
    // damaged entry (no record).
    int loadArea(int n);
    // Builds the lists of the map being entered.
    void selectAreas(int mapNumber);
    void selectAreas(GameMap* map);
    // Each game tick: runs the markers' scripts of the anchored areas the avatar entered or left,
    // then re-orders the near list by one pass of adjacent exchanges.
    void update();
    // Every spawning area of the current map holding the centre of cell (column, row) spawns once.
    void spawnInCell(int column, int row);
    // Whether area n contains the point; false for an area that is not loaded.
    bool testArea(const WorldPoint& p, int n) const;
    // The numbers of the areas holding the point, in number order; -1 when more than capacity do.
    int findAreasAt(const WorldPoint& p, int* out, int capacity) const;
    int countAreas() const;

    // Writes an area archive of 4096 entries at path holding each area under its number, replacing
    // the file; false when it cannot be written.
    static bool createAreaArchive(const std::string& path, const std::vector<Area>& areas);

    const Area* area(int n) const;
    int lastIndex() const { return lastIndex_; }
    int currentKey() const { return currentKey_; }
    const std::vector<Area*>& nearList() const { return nearList_; }
    const std::vector<Area*>& spawnList() const { return spawnList_; }
    bool isOpen() const { return archive_ != nullptr; }

    // Where the avatar stands, and what runs a marker's trigger script: given by the game set-up
    // (the avatar's item and the trigger system).
    std::function<WorldPoint()> avatarPosition;
    std::function<void(Item* marker, int script)> runMarkerScript;

private:
    void insertNear(Area* area, const WorldPoint& from);
    void markerScript(const Area& area, int script);

    std::unique_ptr<FlexFile> archive_;
    int lastIndex_ = -1;
    std::array<std::unique_ptr<Area>, Capacity> areas_;
    std::vector<Area*> nearList_;
    std::vector<Area*> insideList_;
    std::vector<Area*> spawnList_;
    WorldPoint lastPosition_;
    int currentKey_ = -1;
};

// Published by the constructor when its archive opened; null otherwise.
extern AreaTable* areaTable;
