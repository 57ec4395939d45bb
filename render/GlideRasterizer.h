#pragma once
// The Rasterizer back end for the Glide card. Opaque and 2D primitives are drawn as they are
// emitted, with their bucket's state applied once per selection; translucent primitives wait in
// the depth bins with their vertices in a fixed store, and overbright copies of opaque primitives
// wait in a list for an additive pass at the end of each flush. Every card state the back end
// sets is mirrored in one render-state word so that a call is made only on a change.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Glide.h"
#include "render/Rasterizer.h"

class GlideTextureCache;
class TextureBitmapSource;

class GlideRasterizer : public Rasterizer {
public:
    static constexpr int VertexStoreSize = 45000;
    static constexpr int OverbrightCount = 20000;
    static constexpr int LineQueueSize = 10000;

    // Fields of the render-state word.
    static constexpr std::uint32_t KeyBit = 0x1;
    static constexpr int ColourCombineShift = 1, AlphaCombineShift = 3, BlendShift = 5, AlphaTestShift = 8;

    // What the game gives every Glide back end made afterwards: the game palette (0x00RRGGBB) and
    // the gamma settings, GammaRed read, and GammaRed, GammaGreen, GammaBlue written with one text.
    struct GameHooks {
        std::array<std::uint32_t, 256> palette{};
        std::function<std::string()> readGamma;
        std::function<void(const std::string&)> writeGamma;
    };
    static GameHooks& gameHooks();

    GlideRasterizer();
    ~GlideRasterizer() override;

    bool init(int width, int height, int depth) override;
    void setFarClipDistance(float distance) override;
    void setDisplayMode(int width, int height, int depth) override;
    bool supportsGamma() override { return true; }
    void setGamma(float red, float green, float blue) override;
    void getGamma(float& red, float& green, float& blue) override;
    void setMaterial(Material& material) override;
    void setMaterial2D(const Material& material) override;
    int setFillMode(int mode, const std::uint32_t* colour = nullptr) override;
    void setMaterialOverride(bool on) override;
    void clear(int alpha, int depth) override;
    void emitLine(const Vector3& a, const Vector3& b, std::uint32_t colour) override;
    void emitTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, float alpha) override;
    void emitPolygon(int count, const RasterVertex* vertices, float alpha, int project) override;
    void drawTriangleFan(int count, const void* vertices) override;
    bool screenPosition(const void* vertices, int index, float& x, float& y) const override;
    int flush(int flags) override;
    void flushOverbright() override;
    void flushLines() override;
    void showFrame() override;
    void enableDepthBuffer(int mode) override;
    void disableDepthBuffer() override;
    void setDepthWrite(bool on) override;
    void setDepthCompare(int compare) override;
    void setTextureDetail(int detail) override;
    void applyBucketState(int pass) override;
    bool saveScreenshot(const char* fileName) override;
    std::vector<std::uint8_t> captureScreen(bool backBuffer) override;
    void Sleep() override;
    void Wake() override;

    // Debug drawing: an 8-bit texture of 2^log2Width x 2^log2Height texels drawn texel by texel
    // as points at their texel positions, each in its colour from the game palette.
    void drawTexturePoints(const std::uint8_t* texels, int log2Width, int log2Height);
    // Whether a point lies on a 640 x 480 screen in front of the eye.
    static bool onScreen(float x, float y, float depth)
    {
        return x >= 0.0f && x <= 640.0f && y >= 0.0f && y <= 480.0f && depth > 0.0f;
    }

    // Where textures are read from: the current bitmap manager.
    void setTextureSource(TextureBitmapSource* source) { textureSource_ = source; }
    // The game palette as 0x00RRGGBB entries, downloaded to the card by setDisplayMode.
    void setGamePalette(const std::array<std::uint32_t, 256>& palette) { gamePalette_ = palette; }
    // The settings GammaRed (read) and GammaRed, GammaGreen, GammaBlue (written with one text).
    void setGammaSettings(std::function<std::string()> read, std::function<void(const std::string&)> write)
    {
        readGamma_ = std::move(read);
        writeGamma_ = std::move(write);
    }

    bool asleep() const { return asleep_; }
    std::uint32_t renderState() const { return renderState_; }
    int textureDetail() const { return textureDetail_; }
    int textureUnits() const { return textureUnits_; }
    GlideTextureCache* textureCache() const { return textureCache_.get(); }
    int vertexStoreInUse() const { return vertexStoreCount_; }

private:
    struct OverbrightBatch {
        OverbrightBatch* next = nullptr;
        int vertexCount = 0;
        gfx::glide::GrVertex* vertices = nullptr;
    };
    class CardFogTable;

    void convert(const RasterVertex& in, float alpha, bool copyColour, gfx::glide::GrVertex& out) const;
    // Draws or files one converted primitive (the common tail of emitTriangle and emitPolygon).
    void emitConverted(int count, const RasterVertex* const* source, gfx::glide::GrVertex* vertices, bool stored);
    void drawEdges(int count, gfx::glide::GrVertex* vertices);
    void setColourKey(bool on);
    void setColourCombine(std::uint32_t value);
    void setAlphaCombine(std::uint32_t value);
    void setBlend(std::uint32_t value);
    void setAlphaTest(bool on);
    void applySelectedScales();
    bool makeTextureCache();

    std::unique_ptr<CardFogTable> cardFog_;
    std::unique_ptr<GlideTextureCache> textureCache_;
    TextureBitmapSource* textureSource_ = nullptr;
    int textureUnits_ = 1;
    float gamma_ = 1.0f;
    gfx::glide::GrState savedState_;
    bool asleep_ = false;
    bool windowOpen_ = false;
    bool stateApplied_ = false; // the current bucket's state was applied since its selection
    std::uint32_t renderState_ = 0;
    float wScale_ = 0.0f;
    int textureDetail_ = 1;
    std::vector<gfx::glide::GrVertex> store_;
    std::vector<OverbrightBatch> overbright_;
    OverbrightBatch* overbrightHead_ = nullptr;
    std::vector<gfx::glide::GrVertex> lineQueue_;
    int lineCount_ = 0;
    gfx::glide::GrVertex scratch_[MaxClipVertices];
    std::array<std::uint32_t, 256> gamePalette_{};
    std::array<std::uint32_t, 256> keyPalette_{};
    std::function<std::string()> readGamma_;
    std::function<void(const std::string&)> writeGamma_;
};
