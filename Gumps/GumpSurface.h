#pragma once
// The off-screen cache a gump is rendered into and the poly list that shows it.

#include <cstdint>
#include <memory>

class Canvas;
class Gump;

class GumpSurface {
public:
    GumpSurface();
    ~GumpSurface();
    GumpSurface(const GumpSurface&) = delete;
    GumpSurface& operator=(const GumpSurface&) = delete;

    // Creates the canvas at width x height (at least 1 x 1) in the library's display depth, with
    // the game palette when there is one, replacing any earlier one.
    void create(int width, int height);
    // Renders the gump into the canvas and builds or rebuilds its poly list.
    void render(Gump& gump);
    // Removes the poly list and deletes the canvas.
    void release();
    // Shows or hides the poly list, when built.
    void setVisible(bool shown);
    // Moves the poly list, when built.
    void moveTo(int x, int y);
    void bringToFront();
    // The place of the poly list among its layer's lists, drawn in that order (0 first); -1 when
    // none is built.
    int stackPosition() const;

    Canvas* canvas() const { return canvas_.get(); }

    std::int32_t mode = 1;          // 1: cached in its own canvas; 0: drawn into the parent's
    std::int32_t built = 0;         // a poly list exists
    std::int32_t startHidden = 0;   // the poly list is hidden after each rebuild
    std::int32_t animated = 0;

private:
    std::unique_ptr<Canvas> canvas_;
};
