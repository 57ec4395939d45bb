#pragma once
// The Direct3D 7 back end: a full-screen DirectDraw 7 flipping chain with a Z- or W-buffer and a
// Direct3D 7 device that draws pre-transformed, pre-lit screen vertices. Opaque and 2D polygons
// are gathered per bucket into indexed batches, overbright copies into one extra list, and
// translucent polygons into a vertex pool sorted by the base's depth bins. Every failed call is
// reported in the error box and the result box, which put the rasterizer to sleep: its objects
// are released and nothing draws until Wake builds them again. Main thread only.

#include "platform/gfx/DeviceTypes.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/win/WinTypes.h"
#include "render/DirectDrawRasterizer.h"
#include "render/DirectXTextureSurfaces.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace gfx {
class Device;
class Direct3D;
class DirectDraw;
class Palette;
class Surface;
}
class D3D7FogTable;
class DirectXTextureCache;

// The settings the back end reads.
struct D3D7Settings {
    int promptForDevice = 0;
    std::string ddGuid;  // "%lu,..." eleven numbers; empty: the primary display
    std::string d3dGuid;
    int multiPassChromakey = 2;
    int deadPoolLifeTime = 60;
    int deadPoolSize = 32;
};

// Reads eleven comma-separated numbers into the GUID's parts, each checked against its part's
// width. False (and out untouched) for anything else.
bool parseDeviceGuid(const std::string& text, gfx::Guid& out);

// One batch: up to 29 triangles of one bucket as an indexed list.
struct TriListNode : RasterBatch {
    static constexpr int Capacity = 90;
    int indexCount = 0;
    std::array<std::uint16_t, Capacity> indices{};
    std::array<gfx::ScreenVertex, Capacity> screen{};
};

class D3D7Rasterizer : public DirectDrawRasterizer {
public:
    enum Block {
        ChromaKey, Textured, Specular, SolidColor, AdditiveBlend, NormalBlend, SmoothKey, SharpKey, Smooth,
        Sharp, ClampUKey, ClampVKey, WrapUKey, WrapVKey, ClampU, ClampV, WrapU, WrapV, BlockCount
    };
    static constexpr int BatchCount = 1000;
    static constexpr int PoolVertices = 25000;
    static constexpr int ScratchVertices = 12;
    static constexpr int DirectMeshVertices = 3000;

    explicit D3D7Rasterizer(win::HWND window, D3D7Settings settings = {});
    ~D3D7Rasterizer() override;

    // The bitmaps textures are made from (borrowed) and the game palette (a grey ramp until set);
    // entry 254 becomes the colour key's (64, 64, 64).
    void setTextureBitmaps(TextureBitmapSource* bitmaps);
    void setGamePalette(const std::array<gfx::PaletteEntry, 256>& entries) { gamePalette_ = entries; }

    bool init(int width, int height, int depth) override;
    void setFarClipDistance(float distance) override;
    void setDisplayMode(int width, int height, int depth) override;
    void clear(int alpha, int depth) override;
    void beginScene() override;
    void endScene() override;
    int queueTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int drawFlags) override;
    // Meshes of up to DirectMeshVertices vertices whose box lies inside the guard band (the screen
    // without one) and the depth limits go straight into the batches.
    bool drawMeshDirect(DirectMesh& mesh) override;
    void emitLine(const Vector3& a, const Vector3& b, std::uint32_t colour) override;
    void emitTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, float alpha) override;
    void emitPolygon(int count, const RasterVertex* vertices, float alpha, int project) override;
    void drawTriangleFan(int count, const void* vertices) override;
    bool screenPosition(const void* vertices, int index, float& x, float& y) const override;
    // A run of more than one record is drawn as one indexed triangle list.
    void drawTranslucentRun(TranslucentRecord* const* records, int count) override;
    int flush(int flags) override;
    void flushOpaque() override;
    void flushOverbright() override;
    void flushTranslucent() override;
    void flush2D() override;
    void flushLines() override;
    void showFrame() override;
    void enableDepthBuffer(int mode) override;
    void disableDepthBuffer() override;
    void setDepthWrite(bool on) override;
    void setDepthCompare(int compare) override;
    void setTextureDetail(int detail) override;
    void applyBucketState(int overbright) override;
    std::vector<std::uint8_t> readBitmapFrame(int bitmapId, int frame) override;
    bool saveScreenshot(const char* fileName) override;
    std::vector<std::uint8_t> captureScreen(bool backBuffer) override;
    void Sleep() override;
    void Wake() override;

    gfx::Surface* createTextureSurface(int bitmapId, int frame) override;
    gfx::Surface* reloadTextureSurface(gfx::Surface* surface, int bitmapId, int frame) override;
    void splitMipLevels(const TextureSourceInfo& info, int& skip, int& kept) override;
    void reportFailure(const char* message, gfx::Result result) override;
    int mipLevelsToSkip(const TextureSourceInfo& info) override;
    void printDebugPage() override;
    void clearDebugPage() override;

    bool asleep() const { return asleep_; }
    bool ready() const { return device_ != nullptr && !asleep_; }
    bool wBuffer() const { return wBuffer_; }
    bool hasGuardBand() const { return guardBand_; }
    int depthMode() const { return depthMode_; }
    int depthCompare() const { return depthCompare_; }
    std::uint32_t stateBlock(Block block) const { return blocks_[block]; }
    const gfx::Guid& deviceGuid() const { return ddGuid_; }
    const gfx::Matrix& projection() const { return projection_; }
    gfx::Surface* backBuffer() const { return back_; }
    gfx::Surface* primarySurface() const { return primary_; }
    D3D7FogTable* d3dFogTable() const { return fog_.get(); }
    int freeBatches() const;
    // The last page printDebugPage made; the monitor it was meant for is absent.
    const std::vector<std::string>& debugPage() const { return debugPage_; }

protected:
    // Error box with the message (none when quiet), then the result box; both put the rasterizer
    // to sleep.
    void fail(const char* message, gfx::Result result);
    // Makes the DirectDraw object and its 3D interface for the device text (none: the GUID
    // settings), then the display mode.
    virtual bool open(const char* deviceText);
    // The DirectDraw device GUID of an enumerated device named by the text, when there is one.
    void matchDeviceText(const char* deviceText);
    bool makeZBuffer(bool deepest);
    // The device on the back buffer (hardware, else software) with its capabilities and the
    // texture format search.
    virtual bool createDevice();
    // The texture format search on the new device; a failure releases everything.
    bool searchTextureFormats();
    // The device's viewport for the whole screen.
    virtual bool setViewportStep(int width, int height);
    virtual void readGuardBand();
    virtual bool setRenderStates();
    // Binds a texture surface (null: none) to a stage.
    virtual gfx::Result setStageTexture(std::uint32_t stage, gfx::Surface* surface);
    void buildProjection();
    bool setProjection();
    void makePalette(const char* failure);
    void attachSurfaces();
    void makeCache();
    virtual bool makeStateBlocks(bool report);
    bool recordBlock(Block block, bool multiPass);
    bool validateMultiPass();
    void deleteStateBlocks();
    virtual void releaseDevice();
    // Clears the target and depth of the whole screen.
    virtual gfx::Result clearTarget(std::uint32_t colour, float z);
    void releaseAll();
    void hideCursor();
    void showCursorOnce();

    void convert(const RasterVertex& in, float alpha, gfx::ScreenVertex& out, bool project) const;
    // The alpha after the distance fade, when it is on.
    float fadedAlpha(float depth, float alpha) const;
    gfx::ScreenVertex* allocate(RasterBatch*& list, int count);
    void addOverbright(const gfx::ScreenVertex* vertices, const RasterVertex* const* source, int count);
    void outline(gfx::ScreenVertex* vertices, int count);
    // Converts and files one polygon: drawn at once in fill mode 1, pooled when translucent, else
    // batched under the current bucket.
    void emitPolygonFrom(const RasterVertex* const* source, int count, float alpha, bool project,
                         bool polygonOutline = false);
    // Where a mesh's box lies: 0 wholly outside the view, 1 inside the guard band and the depth
    // limits, 2 anything else (the pipeline clips it).
    int classifyMeshBox(const DirectMesh& mesh) const;
    void drawLine(const gfx::ScreenVertex& a, const gfx::ScreenVertex& b, const char* failure);
    void drawList(RasterBatch*& list, const char* failure);
    void recycle(RasterBatch*& list);
    void drawBucketTable(MaterialBucket* table, int count, const char* failure);
    void flushAll();
    void applyBlock(Block block);
    // The states a line is drawn with.
    virtual void lineState();
    bool bindTexture(int stage, gfx::Surface* surface, const MaterialBucket& bucket);
    // Binds the bucket's texture from the cache to stage 0 (none when it cannot be made); null
    // also after a failure, which leaves the rasterizer not ready.
    gfx::Surface* bindBucketTexture(const MaterialBucket& bucket);

    win::HWND window_;
    D3D7Settings settings_;
    std::string deviceText_;
    gfx::Guid ddGuid_;
    gfx::Guid d3dGuid_;
    gfx::DirectDraw* dd_ = nullptr;
    gfx::Direct3D* d3d_ = nullptr;
    gfx::Surface* primary_ = nullptr;
    gfx::Surface* back_ = nullptr;
    gfx::Surface* zbuffer_ = nullptr;
    gfx::Device* device_ = nullptr;
    gfx::Palette* palette_ = nullptr;
    std::array<gfx::PaletteEntry, 256> gamePalette_{};
    TextureBitmapSource* bitmaps_ = nullptr;
    DirectXTextureSurfaces surfaces_;
    std::unique_ptr<DirectXTextureCache> cache_;
    std::unique_ptr<D3D7FogTable> fog_;
    std::array<std::uint32_t, BlockCount> blocks_{};
    gfx::Matrix projection_;
    bool hardwareTextures_ = false;
    bool wBuffer_ = false;
    float guardLeft_ = -2047.0f, guardTop_ = -2047.0f, guardRight_ = 2047.0f, guardBottom_ = 2047.0f;
    bool guardBand_ = false;
    int depthMode_ = 0;
    int depthCompare_ = 3;
    int textureDetail_ = 0;
    float fogScale_ = 0.0f;
    bool asleep_ = false;
    bool sleeping_ = false;
    bool inScene_ = false;
    bool flipped_ = true;
    bool initialised_ = false;
    bool cursorHidden_ = false;

    std::vector<TriListNode> batches_;
    RasterBatch* free_ = nullptr;
    RasterBatch* overbright_ = nullptr;
    std::vector<gfx::ScreenVertex> pool_;
    int poolUsed_ = 0;
    // A translucent run's fans gathered into one triangle list.
    std::vector<gfx::ScreenVertex> runVertices_;
    std::vector<std::uint16_t> runIndices_;
    std::array<gfx::ScreenVertex, ScratchVertices> scratch_{};
    // Per projected vertex of the direct mesh path: reciprocal depth and fog factor.
    std::vector<float> meshRhw_;
    std::vector<std::uint32_t> meshFog_;
    std::vector<std::string> debugPage_;
    // The bucket whose texture and blocks are set on the device; null when other states came since.
    const MaterialBucket* appliedBucket_ = nullptr;
    std::uint32_t appliedFlags_ = 0;
    // What the Direct3D 6 twin changes: no message boxes, draw flags on every draw call, the
    // generation named on the debug page, only the deepest Z-buffer.
    bool quiet_ = false;
    std::uint32_t drawFlags_ = 0;
    char generation_ = '7';
    // A Z-buffer of the display's depth when the deepest cannot be made.
    bool depthFallback_ = true;
};
