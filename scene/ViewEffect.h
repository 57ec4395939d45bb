#pragma once
// An effect the world view runs after drawing the world each frame (a motion trail, for one). The
// view borrows it; when it reports finished the view removes and deletes it.

class Rasterizer;

class ViewEffect {
public:
    virtual ~ViewEffect() = default;
    virtual void update() = 0;
    virtual void draw(Rasterizer& rasterizer) = 0;
    virtual bool isFinished() const = 0;
};
