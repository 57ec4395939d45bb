#pragma once
// A back end that draws without a 3D device: triangles are set up in fixed point, sorted into
// 16 x 16-pixel screen tiles, drawn tile by tile into a buffer of depth-and-shade words and
// converted through the shade table into the pixels of a canvas. No setting selects it. Besides its
// own entry points (setupTriangle, drawMeshPolygon, drawThickLine) it takes the primitives of the
// common pipeline: emitted triangles and polygons are set up whatever their winding (the other
// back ends cull nothing), emitted lines are drawn as thick lines. It has no translucency: every
// primitive is drawn opaque, nearest word first.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/Rasterizer.h"
#include "render/ShadeTable.h"
#include "render/TileOutput.h"
#include "render/TilePolygon.h"

class Canvas;
struct DirectMeshTriangle;
class TextureBitmapSource;

// Screen x, y, depth, red, green, blue (0..255), u, v (texture repeats), 1 / depth.
struct SoftwareVertex {
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    float inverseDepth = 0.0f;
};

class SoftwareRasterizer : public Rasterizer {
public:
    static constexpr int MaxTileColumns = 41;
    static constexpr int MaxTileRows = 31;
    static constexpr int TileSize = TileOutput::TileSize;

    // Mode word bits.
    static constexpr std::uint32_t ModeUntextured = 0x2;
    static constexpr std::uint32_t ModeSkip = 0x40;
    static constexpr std::uint32_t ModeLarge = 0x80;
    // Material flag drawn untextured.
    static constexpr std::uint32_t MaterialUntextured = 0x1;

    // 2500 square pixels in 16.16 units.
    static constexpr double DefaultLargeThreshold = 1.0737418e13;
    // Cross products at or below this (0.125 square pixels) are not drawn.
    static constexpr std::int64_t MinimumCross = std::int64_t{1} << 29;
    // Screen coordinates beyond this many pixels are refused (16.16 products must not overflow).
    static constexpr float CoordinateLimit = 16383.0f;

    explicit SoftwareRasterizer(double largeThreshold = DefaultLargeThreshold);
    ~SoftwareRasterizer() override;

    // Takes the size as the display mode; there is no device, so it always starts.
    bool init(int width, int height, int depth) override;
    void setDisplayMode(int width, int height, int depth) override;
    // Selects the texture (or the flat fill) and the base class's bucket.
    void setMaterial(Material& material) override;
    void setMaterial2D(const Material& material) override;
    void clear(int alpha, int depth) override;
    void emitLine(const Vector3& a, const Vector3& b, std::uint32_t colour) override;
    void emitTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, float alpha) override;
    void emitPolygon(int count, const RasterVertex* vertices, float alpha, int project) override;
    // Renders the tiles into the canvas (or keeps them in the tile store), switches the direct mode
    // off, then empties the base class's buckets.
    int flush(int flags) override;
    void flushOverbright() override;
    void showFrame() override;
    void enableDepthBuffer(int mode) override;
    void disableDepthBuffer() override;
    void setDepthWrite(bool on) override;
    void setDepthCompare(int compare) override;
    void setTextureDetail(int detail) override;

    // Keeps the view (projection of mesh triangles and of camera-space polygons, as setView) and
    // draws into the canvas, in its pixel size, with the screen's top-left corner at the origin.
    void attachView(const RasterView* view, Canvas* canvas, int originX = 0, int originY = 0);
    // The drawn area; at most 41 x 31 tiles are kept, so a larger size is cut to 656 x 496.
    void setScreenSize(int width, int height);
    // Where textures of textured materials come from.
    void setTextureSource(TextureBitmapSource* source) { textures_ = source; }
    // The palette index of untextured polygons.
    void setColourIndex(int index) { colourIndex_ = static_cast<std::uint8_t>(index); }

    // Sets up one screen triangle; false when it is not drawn (too small, facing away, off screen,
    // inside one pixel column, or no texture routine).
    bool setupTriangle(const SoftwareVertex& a, const SoftwareVertex& b, const SoftwareVertex& c);
    // A mesh triangle under the current material: its corners' world positions (indices into
    // vertices) transformed by the view and projected, with their colour bytes and u, v. Refused
    // for a never-drawn triangle, an index outside vertices and a corner at or behind the eye.
    bool drawMeshPolygon(const DirectMeshTriangle& polygon, std::span<const Vector3> vertices);
    // A line one pixel wide, as two untextured triangles at depth 0 in the colour 0xRRGGBB.
    void drawThickLine(float x0, float y0, float x1, float y1, std::uint32_t colour);

    ShadeTable& shadeTable() { return shadeTable_; }
    TileOutput& tileOutput() { return output_; }
    std::uint32_t mode() const { return mode_; }
    int tileColumns() const { return tileColumns_; }
    int tileRows() const { return tileRows_; }
    // The polygons set up since the last flush.
    int polygonCount() const { return static_cast<int>(pool_.size()); }
    const TilePolygon& polygon(int index) const { return pool_[static_cast<std::size_t>(index)]; }
    bool translucent() const { return translucent_; }

private:
    struct FixedPoint {
        std::int64_t x;
        std::int64_t y;
    };
    // The polygon ring cut to the screen edges; false when nothing is left.
    bool clipRing(std::vector<FixedPoint>& ring) const;
    bool buildEdges(const std::vector<FixedPoint>& ring, TilePolygon& polygon) const;
    void selectTexture(const Material& material);
    // Sets up an emitted screen triangle in whichever winding keeps it facing the screen.
    bool setupEmitted(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    void setGradients(const SoftwareVertex* const (&v)[3], const FixedPoint (&p)[3], double cross,
                      TilePolygon& polygon) const;
    void renderTiles();

    double largeThreshold_;
    std::uint32_t mode_ = 0;
    int width_ = 0;
    int height_ = 0;
    int tileColumns_ = 0;
    int tileRows_ = 0;
    bool sized_ = false;
    Canvas* canvas_ = nullptr;
    int originX_ = 0;
    int originY_ = 0;
    TextureBitmapSource* textures_ = nullptr;
    std::uint8_t colourIndex_ = 0;

    // Current texture.
    std::vector<std::uint8_t> frame_;
    const std::uint8_t* texels_ = nullptr;
    int log2Width_ = 0;
    int log2Height_ = 0;
    bool colourKeyed_ = false;
    std::uint8_t frameFlagByte_ = 0;
    bool translucent_ = false;
    int inverseAlpha_ = 1;

    std::vector<TilePolygon> pool_;
    std::array<std::vector<std::uint32_t>, MaxTileColumns * MaxTileRows> tiles_;
    std::vector<const TilePolygon*> tileList_;
    ShadeTable shadeTable_;
    TileOutput output_;
};
