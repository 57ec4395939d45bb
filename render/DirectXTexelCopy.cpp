/*
 * Copies texel rows into a texture surface, either as plain bytes or by widening one alpha byte
 * per texel into a white texel of 16 or 32 bits. The routines share one signature, so a caller can
 * pick one through a TexelCopyRoutine pointer. Both buffers must hold pitch times rows bytes, and
 * a target row must have room for the widened texels.
 */
#include "render/DirectXTexelCopy.h"

#include <algorithm>
#include <cstring>

void copyAlphaInto4444(const std::uint8_t* source, std::uint8_t* target, int texelsPerRow, int sourcePitch,
                       int targetPitch, int rows)
{
    // Without this fill, bytes behind a row's last texel keep their old contents.
    if (targetPitch != 2 * sourcePitch)
        std::memset(target, 0xFF, std::size_t(targetPitch) * std::size_t(rows));
    const int step = targetPitch & ~1;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* s = source + std::size_t(y) * std::size_t(sourcePitch);
        std::uint8_t* t = target + std::size_t(y) * std::size_t(step);
        for (int x = 0; x < texelsPerRow; ++x) {
            // Only the upper four alpha bits survive: 0xA7 gives 0xAFFF, stored low byte first as
            // FF AF.
            const std::uint16_t v = std::uint16_t((s[x] << 8) | 0x0FFF);
            t[2 * x] = std::uint8_t(v);
            t[2 * x + 1] = std::uint8_t(v >> 8);
        }
    }
}

void copyAlphaInto32(const std::uint8_t* source, std::uint8_t* target, int texelsPerRow, int sourcePitch,
                     int targetPitch, int rows)
{
    // The fill must precede the loop, which writes just the fourth byte of a texel: alpha 0x40
    // ends up as FF FF FF 40.
    std::memset(target, 0xFF, std::size_t(targetPitch) * std::size_t(rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < texelsPerRow; ++x)
            target[std::size_t(y) * std::size_t(targetPitch) + 4 * std::size_t(x) + 3] =
                source[std::size_t(y) * std::size_t(sourcePitch) + std::size_t(x)];
}

void copyRows(const std::uint8_t* source, std::uint8_t* target, int, int sourcePitch, int targetPitch, int rows)
{
    if (sourcePitch == targetPitch) {
        std::memcpy(target, source, std::size_t(sourcePitch) * std::size_t(rows));
        return;
    }
    // With pitches 64 and 80, each row copies 64 bytes and the last 16 of the target row stay
    // untouched.
    const int bytes = std::min(sourcePitch, targetPitch);
    for (int y = 0; y < rows; ++y)
        std::memcpy(target + std::size_t(y) * std::size_t(targetPitch), source + std::size_t(y) * std::size_t(sourcePitch),
                    std::size_t(bytes));
}

namespace {

void copyAlphaIntoLuminance(const std::uint8_t* source, std::uint8_t* target, int texelsPerRow, int sourcePitch,
                            int targetPitch, int rows, int byte)
{
    // The byte not selected keeps this 0xFF: alpha 0x40 gives 40 FF for byte 0 and FF 40 for byte
    // 1.
    std::memset(target, 0xFF, std::size_t(targetPitch) * std::size_t(rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < texelsPerRow; ++x)
            target[std::size_t(y) * std::size_t(targetPitch) + 2 * std::size_t(x) + std::size_t(byte)] =
                source[std::size_t(y) * std::size_t(sourcePitch) + std::size_t(x)];
}

} // namespace

void copyAlphaIntoLuminanceLow(const std::uint8_t* source, std::uint8_t* target, int texelsPerRow, int sourcePitch,
                               int targetPitch, int rows)
{
    copyAlphaIntoLuminance(source, target, texelsPerRow, sourcePitch, targetPitch, rows, 0);
}

void copyAlphaIntoLuminanceHigh(const std::uint8_t* source, std::uint8_t* target, int texelsPerRow,
                                int sourcePitch, int targetPitch, int rows)
{
    copyAlphaIntoLuminance(source, target, texelsPerRow, sourcePitch, targetPitch, rows, 1);
}
