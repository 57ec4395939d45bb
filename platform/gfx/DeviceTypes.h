#pragma once
// Records and state numbers of the drawing device. Numbers are the ones the back ends set.

#include <cstdint>

namespace gfx {

// Device types of createDevice and enumZBufferFormats.
enum class DeviceType : std::uint32_t { Hardware = 1, Software = 2 };

enum class RenderState : std::uint32_t {
    TexturePerspective = 4,
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    SubPixel = 31, // Direct3D 3 devices only
    FogColor = 34,
    FogTableMode = 35,
    FogStart = 36,
    FogEnd = 37,
    FogDensity = 38,
    ColorKeyEnable = 41,
    ZBias = 47,
    Clipping = 136,
    Lighting = 137,
    Extents = 138,
    FogVertexMode = 140,
};
constexpr std::uint32_t kRenderStateCount = 256;

// ZEnable values.
constexpr std::uint32_t kZbFalse = 0;
constexpr std::uint32_t kZbTrue = 1;
constexpr std::uint32_t kZbUseW = 2;

// Compare functions (ZFunc, AlphaFunc).
enum class Compare : std::uint32_t {
    Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always
};

// Blend factors (SrcBlend, DestBlend).
enum class Blend : std::uint32_t {
    Zero = 1, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha,
    DestColor, InvDestColor, SrcAlphaSat
};

constexpr std::uint32_t kShadeFlat = 1;
constexpr std::uint32_t kShadeGouraud = 2;
constexpr std::uint32_t kCullNone = 1;

enum class StageState : std::uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    Address = 12,
    AddressU = 13,
    AddressV = 14,
    MagFilter = 16,
    MinFilter = 17,
    MipFilter = 18,
};
constexpr std::uint32_t kStageStateCount = 32;
constexpr std::uint32_t kStageCount = 2;

// Stage operations.
enum class TextureOp : std::uint32_t {
    Disable = 1, SelectArg1, SelectArg2, Modulate, Modulate2x, Modulate4x, Add
};
// Stage arguments.
constexpr std::uint32_t kArgDiffuse = 0;
constexpr std::uint32_t kArgCurrent = 1;
constexpr std::uint32_t kArgTexture = 2;
constexpr std::uint32_t kArgSpecular = 4;
// Texture addressing.
constexpr std::uint32_t kAddressWrap = 1;
constexpr std::uint32_t kAddressMirror = 2;
constexpr std::uint32_t kAddressClamp = 3;
// Filters: magnification and minification point 1, linear 2; mip none 1, point 2, linear 3.
constexpr std::uint32_t kFilterPoint = 1;
constexpr std::uint32_t kFilterLinear = 2;
constexpr std::uint32_t kMipNone = 1;
constexpr std::uint32_t kMipPoint = 2;
constexpr std::uint32_t kMipLinear = 3;

enum class Primitive : std::uint32_t {
    PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan
};

// The one vertex format the device draws: pre-transformed and pre-lit, one texture pair.
constexpr std::uint32_t kFvfXyzRhw = 0x4;
constexpr std::uint32_t kFvfDiffuse = 0x40;
constexpr std::uint32_t kFvfSpecular = 0x80;
constexpr std::uint32_t kFvfTex1 = 0x100;
constexpr std::uint32_t kFvfScreenVertex = 0x1C4;

// 32 bytes: screen position, depth 0..1, reciprocal W, diffuse 0xAARRGGBB, specular with the fog
// factor (255 no fog) in the top byte, texture coordinates.
struct ScreenVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float rhw = 1;
    std::uint32_t diffuse = 0;
    std::uint32_t specular = 0;
    float u = 0;
    float v = 0;
};
static_assert(sizeof(ScreenVertex) == 32);

struct Viewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float minZ = 0;
    float maxZ = 1;
};

// Row-major 4x4; m[r][c] with r, c from 0 (element (3,4) of the back ends is m[2][3]).
struct Matrix {
    float m[4][4] = {};
};

enum class TransformState : std::uint32_t { World = 1, View = 2, Projection = 3 };

// Clear flags.
constexpr std::uint32_t kClearTarget = 0x1;
constexpr std::uint32_t kClearZBuffer = 0x2;

// Device capability bits the back ends read.
constexpr std::uint32_t kDevCapsTextureVideoMemory = 0x200;
constexpr std::uint32_t kRasterCapsWBuffer = 0x40000;

struct DeviceDesc {
    std::uint32_t devCaps = 0;
    std::uint32_t triRasterCaps = 0;
    std::uint32_t lineRasterCaps = 0;
    std::uint32_t minTextureWidth = 1;
    std::uint32_t minTextureHeight = 1;
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
    float guardBandLeft = 0;
    float guardBandTop = 0;
    float guardBandRight = 0;
    float guardBandBottom = 0;
    std::uint32_t maxTextureBlendStages = 0;
    std::uint32_t maxSimultaneousTextures = 0;
    std::uint32_t fvfCaps = 0;
};

} // namespace gfx
