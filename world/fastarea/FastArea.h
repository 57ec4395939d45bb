#pragma once
// The fast area: the part of the current map that is live around the camera. For now it only
// binds and unbinds a view and a map; it loads no cells and no item enters it.

class GameMap;
class WorldView;

class FastArea {
public:
    FastArea();
    ~FastArea();
    FastArea(const FastArea&) = delete;
    FastArea& operator=(const FastArea&) = delete;

    // The per-frame step and the binding: a view other than the bound one (null included) rebinds
    // the fast area to the view and map; a null view leaves it unbound. force asks for a refresh
    // even when the camera did not move; run processes the cell requests.
    void update(WorldView* view, GameMap* map, bool force, bool run);
    // The bound view, null while unbound.
    WorldView* view() const { return view_; }
    GameMap* map() const { return map_; }
    // Finishes every cell load in flight; none are made yet.
    void finishAllRequests();
    // Unbinds when a view is bound and the bound map has this number.
    void releaseIfBoundTo(int mapNumber);

private:
    WorldView* view_ = nullptr;
    GameMap* map_ = nullptr;
};

// Published by the constructor; null while none exists.
extern FastArea* fastArea;
