#pragma once
// The Direct3D 7 device on the back buffer of the primary chain. It draws only pre-transformed,
// pre-lit screen vertices (kFvfScreenVertex) with at most two texture stages, and acts on the
// render and stage states its back end sets: depth (Z or W) test, write and function, colour
// key, alpha blend and test, specular add, vertex fog with its colour, the stage operations and
// arguments, addressing and filters. Other states are only kept.

#include "platform/gfx/DeviceTypes.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Object.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace gfx {

class Surface;

class Device : public Object {
public:
    explicit Device(Surface* renderTarget);

    // Guard band, W-buffer and texture-memory bits, two texture stages.
    Result getCaps(DeviceDesc* desc);
    Result setViewport(const Viewport* viewport);
    Result getViewport(Viewport* viewport);
    // The projection gives the W-buffer's range as its near and far W.
    Result setTransform(TransformState state, const Matrix* matrix);
    Result getTransform(TransformState state, Matrix* matrix);
    Result setRenderState(RenderState state, std::uint32_t value);
    Result getRenderState(RenderState state, std::uint32_t* value);
    Result setTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value);
    Result getTextureStageState(std::uint32_t stage, StageState state, std::uint32_t* value);
    // Answers kSurfaceLost (and binds nothing) for a lost texture.
    Result setTexture(std::uint32_t stage, Surface* texture);

    // Between begin and end, state calls are recorded into the block instead of being made.
    Result beginStateBlock();
    Result endStateBlock(std::uint32_t* handle);
    Result applyStateBlock(std::uint32_t handle);
    Result deleteStateBlock(std::uint32_t handle);
    Result validateDevice(std::uint32_t* passes);

    Result beginScene();
    Result endScene();
    // rects null: the whole viewport.
    Result clear(std::uint32_t count, const Rect* rects, std::uint32_t flags, std::uint32_t colour, float z,
                 std::uint32_t stencil);
    Result drawPrimitive(Primitive type, std::uint32_t vertexFormat, const void* vertices, std::uint32_t count,
                         std::uint32_t flags);
    Result drawIndexedPrimitive(Primitive type, std::uint32_t vertexFormat, const void* vertices,
                                std::uint32_t vertexCount, const std::uint16_t* indices, std::uint32_t indexCount,
                                std::uint32_t flags);

protected:
    ~Device() override;

private:
    struct StateOp {
        enum Kind { Render, Stage, Texture } kind;
        std::uint32_t stage;
        std::uint32_t state;
        std::uint32_t value;
        Surface* texture; // counted
    };
    using Block = std::vector<StateOp>;

    Result prepareDraw(Primitive type, std::uint32_t vertexFormat, std::uint32_t count);
    void applyGlState();
    static void releaseBlock(Block& block);

    Surface* target_;
    std::array<std::uint32_t, kRenderStateCount> render_{};
    std::array<std::array<std::uint32_t, kStageStateCount>, kStageCount> stage_{};
    std::array<Surface*, kStageCount> textures_{};
    Viewport viewport_;
    Matrix projection_;
    bool inScene_ = false;
    std::optional<Block> recording_;
    std::map<std::uint32_t, Block> blocks_;
    std::uint32_t nextBlock_ = 1;
};

} // namespace gfx
