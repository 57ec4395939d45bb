#pragma once
// Result codes, records and flag values of the drawing device layer. The values are the ones the
// rasterizer back ends pass and test; the layer keeps the records in their declared layouts.

#include <cstdint>

namespace gfx {

using Result = std::uint32_t;

constexpr bool failed(Result r) { return (r & 0x80000000u) != 0; }
constexpr bool succeeded(Result r) { return !failed(r); }

constexpr Result makeResult(std::uint32_t code) { return 0x88760000u | code; }

constexpr Result kOk = 0;
constexpr Result kUnsupported = 0x80004001u;
constexpr Result kNoInterface = 0x80004002u;
constexpr Result kGeneric = 0x80004005u;
constexpr Result kOutOfMemory = 0x8007000Eu;
constexpr Result kInvalidParams = 0x80070057u;
constexpr Result kInvalidCaps = makeResult(100);
constexpr Result kInvalidMode = makeResult(120);
constexpr Result kInvalidObject = makeResult(130);
constexpr Result kInvalidPixelFormat = makeResult(145);
constexpr Result kNoColorKey = makeResult(215);
constexpr Result kNoExclusiveMode = makeResult(225);
constexpr Result kNotFound = makeResult(255);
constexpr Result kOutOfVideoMemory = makeResult(380);
constexpr Result kSurfaceAlreadyAttached = makeResult(410);
constexpr Result kSurfaceBusy = makeResult(430);
constexpr Result kSurfaceLost = makeResult(450);
constexpr Result kSurfaceNotAttached = makeResult(460);
constexpr Result kUnsupportedFormat = makeResult(510);
constexpr Result kWasStillDrawing = makeResult(540);
constexpr Result kInvalidDirectDrawGuid = makeResult(561);
constexpr Result kNoDirectDrawHardware = makeResult(563);
constexpr Result kPrimarySurfaceAlreadyExists = makeResult(564);
constexpr Result kNotFlippable = makeResult(582);
constexpr Result kNotLocked = makeResult(584);
constexpr Result kNotPalettized = makeResult(589);
// Device results.
constexpr Result kInitFailed = makeResult(706);
constexpr Result kInvalidPrimitiveType = makeResult(736);
constexpr Result kInvalidVertexType = makeResult(737);
constexpr Result kSceneInScene = makeResult(760);
constexpr Result kSceneNotInScene = makeResult(761);
constexpr Result kInBegin = makeResult(770);
constexpr Result kNotInBegin = makeResult(771);
constexpr Result kInvalidVertexFormat = makeResult(2048);
constexpr Result kTooManyOperations = makeResult(2077);
constexpr Result kConflictingRenderState = makeResult(2081);

// 16 bytes: a 32-bit, two 16-bit and eight 8-bit parts. All zero names the primary display.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
    bool isNull() const;
    bool operator==(const Guid&) const = default;
};

// Pixel-format flags.
constexpr std::uint32_t kPfAlphaPixels = 0x1;
constexpr std::uint32_t kPfAlpha = 0x2;
constexpr std::uint32_t kPfFourCC = 0x4;
constexpr std::uint32_t kPfPaletteIndexed8 = 0x20;
constexpr std::uint32_t kPfRgb = 0x40;
constexpr std::uint32_t kPfZBuffer = 0x400;
constexpr std::uint32_t kPfLuminance = 0x20000;

constexpr std::uint32_t fourCC(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// bitCount is the bits per pixel, or the Z depth of a Z-buffer format, the alpha depth of an
// alpha-only format, the luminance bit count of a luminance format. For Z formats redMask holds
// the stencil depth and greenMask the Z mask; for luminance formats redMask is the luminance mask.
struct PixelFormat {
    std::uint32_t size = 32;
    std::uint32_t flags = 0;
    std::uint32_t fourCC = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
    bool operator==(const PixelFormat&) const = default;
};

// Surface caps, first word.
constexpr std::uint32_t kCapsBackBuffer = 0x4;
constexpr std::uint32_t kCapsComplex = 0x8;
constexpr std::uint32_t kCapsFlip = 0x10;
constexpr std::uint32_t kCapsFrontBuffer = 0x20;
constexpr std::uint32_t kCapsOffscreenPlain = 0x40;
constexpr std::uint32_t kCapsPrimarySurface = 0x200;
constexpr std::uint32_t kCapsSystemMemory = 0x800;
constexpr std::uint32_t kCapsTexture = 0x1000;
constexpr std::uint32_t kCaps3DDevice = 0x2000;
constexpr std::uint32_t kCapsVideoMemory = 0x4000;
constexpr std::uint32_t kCapsZBuffer = 0x20000;
constexpr std::uint32_t kCapsMipMap = 0x400000;
// Second word.
constexpr std::uint32_t kCaps2TextureManage = 0x10;

struct SurfaceCaps {
    std::uint32_t caps = 0;
    std::uint32_t caps2 = 0;
    std::uint32_t caps3 = 0;
    std::uint32_t caps4 = 0;
};

struct ColorKey {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

// Which fields of a SurfaceDesc are valid.
constexpr std::uint32_t kSdCaps = 0x1;
constexpr std::uint32_t kSdHeight = 0x2;
constexpr std::uint32_t kSdWidth = 0x4;
constexpr std::uint32_t kSdPitch = 0x8;
constexpr std::uint32_t kSdBackBufferCount = 0x20;
constexpr std::uint32_t kSdPixelFormat = 0x1000;
constexpr std::uint32_t kSdColorKeySource = 0x10000;
constexpr std::uint32_t kSdMipMapCount = 0x20000;
constexpr std::uint32_t kSdLinearSize = 0x80000;

struct SurfaceDesc {
    std::uint32_t size = 124;
    std::uint32_t flags = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::int32_t pitch = 0;          // bytes per row; for compressed formats the level's byte size
    std::uint32_t backBufferCount = 0;
    std::uint32_t mipMapCount = 0;
    void* surface = nullptr;         // the locked texels, valid until unlock
    ColorKey colorKeySource;
    PixelFormat pixelFormat;
    SurfaceCaps caps;
};

// Lock flags.
constexpr std::uint32_t kLockWait = 0x1;
constexpr std::uint32_t kLockReadOnly = 0x10;
constexpr std::uint32_t kLockWriteOnly = 0x20;
constexpr std::uint32_t kLockNoSysLock = 0x800;

// Fast-blit flags.
constexpr std::uint32_t kBltFastNoColorKey = 0x0;
constexpr std::uint32_t kBltFastSrcColorKey = 0x1;
constexpr std::uint32_t kBltFastWait = 0x10;

// Flip flags.
constexpr std::uint32_t kFlipWait = 0x1;

// Colour-key flags of setColorKey.
constexpr std::uint32_t kColorKeySourceBlt = 0x8;

// Cooperative-level flags.
constexpr std::uint32_t kCoopFullscreen = 0x1;
constexpr std::uint32_t kCoopNormal = 0x8;
constexpr std::uint32_t kCoopExclusive = 0x10;
constexpr std::uint32_t kCoopAllowModeX = 0x40;

// Palette flags.
constexpr std::uint32_t kPalette8Bit = 0x4;
constexpr std::uint32_t kPaletteAllow256 = 0x40;

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
};

// Device enumeration flags (all devices are listed; there is one).
constexpr std::uint32_t kEnumAttachedSecondary = 0x1;
constexpr std::uint32_t kEnumDetachedSecondary = 0x2;
constexpr std::uint32_t kEnumNonDisplay = 0x4;

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

} // namespace gfx
