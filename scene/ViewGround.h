#pragma once
// What the world view needs of the running game's current map when it places its target.

class ViewGround {
public:
    virtual ~ViewGround() = default;
    // True, with the terrain height at the whole-unit point (x, y), while there is a map.
    virtual bool groundHeight(int x, int y, float& height) const = 0;
    // True, with the map's size in world units, when the map wraps at its edges.
    virtual bool wrapExtent(float& width, float& height) const = 0;
};
