#pragma once
// Turns bitmaps into DirectDraw texture surfaces for the DirectX back ends: the table of pixel
// formats, the search for the formats the device accepts, surfaces of a bitmap's own layout
// converted into the chosen one, 8-bit alpha written straight into the chosen surface, and
// compressed bitmaps read back into frames for the bitmap manager.

#include "platform/gfx/GfxTypes.h"
#include "render/DirectXTexelCopy.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace gfx {
class DirectDraw;
class Palette;
class Surface;
}
class TextureBitmapSource;
struct TextureSourceInfo;

class DirectXTextureSurfaces {
public:
    // Shows a failed step (message, or null for the result text alone) with the call's result.
    using FailureReport = std::function<void(const char* message, gfx::Result result)>;

    // Entries of the pixel-format table.
    enum Entry {
        Empty = 0, Palette8, Alpha8, Rgb565, Rgb888, Argb1555, Argb8888, Argb4444, LumAlphaLow, LumAlphaHigh,
        Dxt1, Dxt2, Dxt3, Dxt4, Dxt5, EntryCount
    };
    struct Choices {
        int opaque = Empty;
        int colourKey = Empty;
        int alpha = Empty;
        int compressedOpaque = Empty;
        int compressedColourKey = Empty;
        int compressedAlpha = Empty;
    };

    DirectXTextureSurfaces();

    // Borrowed for the life of the device: the DirectDraw object, the back end's palette (entry
    // 254 the colour key) and the bitmaps.
    void attach(gfx::DirectDraw* directDraw, gfx::Palette* palette, TextureBitmapSource* bitmaps, FailureReport report);
    void setForce4444Alpha(bool force) { force4444Alpha_ = force; }
    void setTextureDetail(int detail);
    int textureDetail() const { return detail_; }

    // Finds the formats the device takes; choices once made are kept. False after reporting
    // "Unable to find ... format!".
    bool searchFormats();

    // A new texture surface holding the frame, owned by the caller; null on failure.
    gfx::Surface* createTextureSurface(int id, int frame);
    // Fills an existing surface with the frame; answers it, or null.
    gfx::Surface* reloadTextureSurface(gfx::Surface* surface, int id, int frame);
    // A compressed archive bitmap's frame as an uncompressed frame record; other bitmaps as the
    // bitmap source reads them. Empty on failure.
    std::vector<std::uint8_t> readBitmapFrame(int id, int frame);

    int mipLevelsToSkip(const TextureSourceInfo& info) const;
    void splitMipLevels(const TextureSourceInfo& info, int& skip, int& kept) const;

    const gfx::PixelFormat& format(int entry) const { return formats_[std::size_t(entry)]; }
    const Choices& choices() const { return choices_; }
    TexelCopyRoutine copyRoutine() const { return copy_; }

    // Texel kind: 0 opaque, 1 colour-keyed, 2 alpha.
    static int textureKind(const TextureSourceInfo& info);
    static int readBackKind(const TextureSourceInfo& info);
    int sourceEntry(int id, const TextureSourceInfo& info, int kind) const;
    int targetEntry(int id, const TextureSourceInfo& info, int kind) const;

private:
    bool accepts(int entry);
    gfx::Surface* newSurface(int id, const TextureSourceInfo& info, int entry, bool final);
    void loadFrame(int id, int frame, const TextureSourceInfo& info, gfx::Surface* surface);
    bool copySurface(gfx::Surface* source, gfx::Surface* target);
    bool copyAlpha(const std::vector<std::uint8_t>& texels, gfx::Surface* target);
    bool copyAlphaLevel(const std::uint8_t* source, std::size_t available, gfx::Surface* target, bool mip);
    void report(const char* message, gfx::Result result) const;

    std::array<gfx::PixelFormat, EntryCount> formats_{};
    Choices choices_;
    TexelCopyRoutine copy_ = nullptr;
    bool force4444Alpha_ = false;
    int detail_ = 0;
    gfx::DirectDraw* directDraw_ = nullptr;
    gfx::Palette* palette_ = nullptr;
    TextureBitmapSource* bitmaps_ = nullptr;
    FailureReport report_;
};
