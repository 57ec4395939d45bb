#pragma once
// The Direct3D 6 back end: the twin of the Direct3D 7 one with the differences of its generation.
// It works over the DirectDraw 4 and Direct3D 3 interfaces (a Direct3D 3 device with a viewport
// object, textures bound through their Texture2 interface) and records no state blocks: a shadow
// of the last value of each blend, test and stage state lets a bind set only what changed.
// Failures show only the result text; every draw call passes the no-clipping, no-lighting,
// no-extents flags. Main thread only.

#include "render/D3D7Rasterizer.h"

#include "platform/gfx/Device3.h"
#include "platform/gfx/DeviceViewport.h"

#include <map>
#include <utility>

namespace gfx {
class Direct3D3;
class DirectDraw4;
}

class D3D6Rasterizer : public D3D7Rasterizer {
public:
    static constexpr std::uint32_t kDrawFlags = 0x1C;

    explicit D3D6Rasterizer(win::HWND window, D3D7Settings settings = {});
    ~D3D6Rasterizer() override;

    void applyBucketState(int overbright) override;
    // No direct mesh path: every mesh is clipped and emitted polygon by polygon.
    bool drawMeshDirect(DirectMesh&) override { return false; }
    // Its own table knows no vertex-buffer results: such a result only puts it to sleep.
    void resultText(gfx::Result code) override;

    // States set on the device through the shadow since start (a test's view of what a bind cost).
    int stateChanges() const { return stateChanges_; }
    // The shadowed value of a render state, or of a stage state when stage is 0 or 1; -1 when unset.
    std::int64_t shadowed(int stage, std::uint32_t state) const;
    gfx::DeviceViewport* viewport() const { return viewport_; }
    // The objects of this generation: the same objects the shared code holds, by their interface.
    gfx::DirectDraw4* directDraw4() const;
    gfx::Direct3D3* direct3D3() const;
    gfx::Device3* device3() const;

protected:
    // On start only: the two-stage chroma key flag. Mode changes set the initial states instead.
    bool makeStateBlocks(bool report) override;
    void lineState() override;
    void releaseDevice() override;
    gfx::Result clearTarget(std::uint32_t colour, float z) override;
    bool open(const char* deviceText) override;
    bool createDevice() override;
    bool setViewportStep(int width, int height) override;
    void readGuardBand() override;
    bool setRenderStates() override;
    gfx::Result setStageTexture(std::uint32_t stage, gfx::Surface* surface) override;

private:
    void setRender(gfx::RenderState state, std::uint32_t value);
    void setStage(std::uint32_t stage, gfx::StageState state, std::uint32_t value);
    void stageOps(std::uint32_t stage, gfx::TextureOp colour, std::uint32_t colourArg1, gfx::TextureOp alpha,
                  std::uint32_t alphaArg1, std::uint32_t alphaArg2);
    void stageFilters(std::uint32_t stage, bool linear);
    void stageAddress(std::uint32_t stage, bool clampU, bool clampV);
    void disableStageOne();
    void initialStates();
    bool validateTwoStage();
    bool setDeviceState(gfx::RenderState state, std::uint32_t value, bool releaseOnFailure);

    // Keyed by (stage + 1, state): stage 0 for render states.
    std::map<std::pair<int, std::uint32_t>, std::uint32_t> shadow_;
    int stateChanges_ = 0;
    gfx::DeviceViewport* viewport_ = nullptr;
    gfx::DeviceDesc3 hardwareDesc_;
};
