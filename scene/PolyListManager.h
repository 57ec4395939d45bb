#pragma once
// The interface's poly lists: each gump canvas is cut into tiles of at most 256 x 256 pixels, each
// tile becomes an in-memory texture of the bitmap manager and is drawn as a textured screen quad
// through a rasterizer's 2D path. Lists are keyed by their canvas and kept in two layers drawn in
// order (first drawn first); they can be moved, hidden, shadowed and reordered.

#include <cstdint>
#include <vector>

#include "render/RasterVertex.h"

class Canvas;
class Rasterizer;

class PolyListManager {
public:
    static constexpr int TileSize = 256;
    static constexpr float TileDepth = 3.0f;
    static constexpr int ShadowAlpha = 112;
    enum Flags : std::uint32_t { Hidden = 0x1, Shadowed = 0x2, Rebuilt = 0x4, OpaqueTiles = 0x8 };

    struct Tile {
        RasterVertex quad[4];            // top-left, top-right, bottom-right, bottom-left
        int textureId = -1;
        std::uint32_t word = 0;
        std::uint8_t texelFormat = 0;
    };
    struct CanvasList {
        const Canvas* canvas = nullptr;
        float x = 0.0f;                  // the first tile's top-left corner
        float y = 0.0f;
        std::uint32_t flags = 0;
        std::vector<Tile> tiles;         // as many as the canvas needs
        bool visible() const { return !(flags & Hidden); }
    };

    PolyListManager();
    ~PolyListManager();
    PolyListManager(const PolyListManager&) = delete;
    PolyListManager& operator=(const PolyListManager&) = delete;

    // Deletes every poly list of both layers, releasing their textures; the destructor runs it.
    void clearPolyLists();

    // Rebuilds the canvas's list of that layer (1 when nonzero, else 0) at (x, y), or creates one
    // at the tail of the layer (opaque: its tiles have no colour key) and builds it.
    void getPolyList(const Canvas* canvas, float x, float y, int layer, bool opaque = false);
    // Removes the canvas's list from whichever layer holds it and releases its textures.
    void destroyPolyList(const Canvas* canvas);
    // Moves every vertex so that the first tile's top-left corner lands on (x, y).
    void movePolyList(const Canvas* canvas, float x, float y);
    void setVisible(const Canvas* canvas, bool visible);
    void setShadow(const Canvas* canvas, bool on);
    // Moves the list to the tail (drawn last, on top) or the head of its layer.
    void bringToFront(const Canvas* canvas) { reorder(canvas, true); }
    void sendToBack(const Canvas* canvas) { reorder(canvas, false); }

    // Draws one layer through the rasterizer's 2D path, scaled to its screen when that is not
    // 640 x 480.
    void drawPolyLists(Rasterizer& rasterizer, int layer);

    // The canvas's list and the layer that holds it; null when it has none.
    const CanvasList* findPolyList(const Canvas* canvas, int* layer = nullptr) const;
    const std::vector<CanvasList>& polyLists(int layer) const { return layers_[layer ? 1 : 0]; }

    // A single-frame stored bitmap of the canvas rectangle, sides rounded up to powers of two from
    // 32 to 256, the rest transparent; empty for canvases of other than 8 or 16 bits.
    static std::vector<std::uint8_t> makeTileBitmap(const Canvas& canvas, int x, int y, int width, int height);

private:
    CanvasList* findMutable(const Canvas* canvas, int* layer);
    void reorder(const Canvas* canvas, bool toFront);
    static void clearTiles(CanvasList& list);
    static void build(CanvasList& list, float x, float y);
    void drawShadowFringe(Rasterizer& rasterizer, const CanvasList& list) const;
    void drawShadowBody(Rasterizer& rasterizer, const CanvasList& list, const Tile& tile) const;
    void drawQuad(Rasterizer& rasterizer, const RasterVertex (&quad)[4]) const;

    std::vector<CanvasList> layers_[2];
    bool scaled_ = false;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
};

// Published by the constructor; null while none exists.
extern PolyListManager* polyListManager;
