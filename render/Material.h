#pragma once
// How a run of triangles is drawn: bitmap, blending, alpha and frame animation. Stored in mesh
// records as a fixed 24-byte little-endian layout.

#include <cstdint>
#include <span>

struct Material {
    static constexpr std::size_t StoredSize = 24;
    static constexpr std::uint16_t Untextured = 0xFFFF;

    static constexpr std::uint32_t NoColourKey = 0x1;
    static constexpr std::uint32_t Faceted = 0x2; // lit per corner: corners share no vertex lighting
    static constexpr std::uint32_t TexelFormatBits = 0xC; // texel format of a 2D material
    static constexpr std::uint32_t FlagTranslucent = 0x8;
    static constexpr std::uint32_t Blended = 0x400;       // per-vertex alpha
    enum AnimationMode : std::uint8_t { None, Once, Loop, PingPong, Random, Speech, Script };

    std::uint16_t bitmapId = Untextured;
    std::uint16_t reserved = 0;
    std::uint32_t flags = 0;
    std::uint16_t firstTriangle = 0;
    std::uint16_t triangleCount = 0;
    std::uint8_t baseAlpha = 255;
    std::uint8_t alpha = 255; // alpha in use: the base alpha scaled by the node's effective alpha
    std::uint8_t firstFrame = 0;
    std::uint8_t lastFrame = 0;
    std::uint8_t frame = 0;
    std::uint8_t framesPerSecond = 0;
    std::uint8_t animationMode = None;
    std::uint8_t animationState = 0;
    std::uint32_t lastFrameTick = 0; // 0: the frame animation has not started

    bool isTextured() const { return bitmapId != Untextured; }
    // The rasterizer draws it sorted back to front.
    bool isTranslucent() const { return alpha != 255 || (flags & (Blended | FlagTranslucent)) != 0; }
    bool hasStarted() const { return lastFrameTick != 0; }

    // False (and the material untouched) when fewer than StoredSize bytes are given.
    bool read(std::span<const std::uint8_t> bytes);
    // Writes StoredSize bytes.
    void write(std::span<std::uint8_t, StoredSize> out) const;
};
