#pragma once
// The areas of the maps (areas.flx) and their spawning. For now it opens no archive and holds no
// areas: selecting a map's areas only remembers the map, and the update has nothing to do.

class GameMap;

class AreaTable {
public:
    AreaTable();
    ~AreaTable();
    AreaTable(const AreaTable&) = delete;
    AreaTable& operator=(const AreaTable&) = delete;

    // Makes the areas of the map being entered the active ones; null selects none.
    void selectAreas(GameMap* map);
    // The per-tick step.
    void update();

    // The number of the map whose areas are selected, -1 for none.
    int selectedMap() const { return selectedMap_; }

private:
    int selectedMap_ = -1;
};

// Published by the constructor; null while none exists.
extern AreaTable* areaTable;
