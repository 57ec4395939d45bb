#pragma once
// The one simulated Glide board behind the entry points: its framebuffer pair, draw state, TMUs
// with their texture memory and decoded textures, fog table and buffer lock.

#include "platform/gfx/Glide.h"
#include "platform/gfx/detail/GammaRamp.h"
#include "platform/gfx/detail/GlCore.h"

#include <memory>
#include <vector>

namespace gfx::glide::sim {

// Everything grGlideGetState saves.
struct DrawState {
    std::uint32_t chromaMode = 0, chromaValue = 0;
    std::uint32_t blend[4] = {4, 0, 4, 0};
    std::uint32_t colourCombine[5] = {1, 0, 0, 0, 0};
    std::uint32_t alphaCombine[5] = {1, 0, 0, 0, 0};
    std::uint32_t alphaFunction = 7, alphaRef = 0;
    std::uint32_t depthMode = 0, depthMask = 0, depthFunction = 1;
    std::uint32_t fogMode = 0, fogColour = 0;
    std::uint32_t constantColour = 0xFFFFFFFF;
    std::uint32_t texCombine[3] = {1, 1, 1};
    std::uint32_t clampS[3] = {}, clampT[3] = {};
    std::uint32_t filter[3] = {1, 1, 1};
    std::uint32_t mipMode[3] = {};
};
static_assert(sizeof(DrawState) <= sizeof(GrState));

struct Source {
    bool set = false;
    std::uint32_t address = 0;
    GrTexInfo info;
};

// A decoded texture: the bytes at [start, end) of a TMU in one format, under one palette and key.
struct Decoded {
    std::uint32_t start = 0, end = 0;
    int format = 0, lod = 0, aspect = 0;
    std::uint32_t paletteVersion = 0;
    bool keyed = false;
    std::uint32_t key = 0;
    GLuint texture = 0;
    int width = 0, height = 0;
    int levels = 1;
};

struct Tmu {
    std::vector<std::uint8_t> memory;
    std::uint32_t palette[256] = {};
    std::uint32_t paletteVersion = 1;
    std::vector<Decoded> decoded;
    Source source;
};

// One vertex as the drawing program reads it.
struct GlVertex {
    float x, y, z, rhw;
    std::uint8_t diffuse[4]; // B, G, R, A
    std::uint8_t specular[4];
    float u, v;
};
static_assert(sizeof(GlVertex) == 32);

// Primitives drawn under one state, not yet handed to OpenGL.
struct Batch {
    GLenum mode = 0;
    std::vector<GlVertex> vertices;
    DrawState state;
    int tmu = 0;
    GLuint texture = 0;
    int levels = 0;
    bool keyed = false;
    bool keyOpaque = false;
};

struct Board {
    std::shared_ptr<detail::GlCore> core;
    Batch batch;
    bool open = false;
    int width = 0, height = 0;
    GLuint colour[2] = {}, depth = 0;
    int front = 0;
    GLuint shown = 0; // what the last swap put on the display
    DrawState state;
    Tmu tmu[3];
    std::uint8_t fogTable[64] = {};
    float gamma = 1.0f;
    detail::GammaRamp ramp;
    std::vector<std::uint16_t> lockCopy;
    int lockedBuffer = -1;
    bool lockedForWrite = false;
};


Board& board();
// Draws what waits in the board's batch.
void flushPending(Board& b);

// The colour buffer of a read or lock, or 0.
GLuint colourBuffer(const Board& b, int buffer);

} // namespace gfx::glide::sim
