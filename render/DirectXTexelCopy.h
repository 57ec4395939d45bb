#pragma once
// Texel copy routines of the DirectX texture surfaces, each (source texels, target texels,
// texels per row, source pitch, target pitch, rows); pitches in bytes.

#include <cstdint>

using TexelCopyRoutine = void (*)(const std::uint8_t* source, std::uint8_t* target, int texelsPerRow,
                                  int sourcePitch, int targetPitch, int rows);

// 8-bit alpha into white ARGB 4-4-4-4 texels. When the target pitch differs from twice the
// source pitch the whole target is first filled with 0xFF.
void copyAlphaInto4444(const std::uint8_t* source, std::uint8_t* target, int texelsPerRow, int sourcePitch,
                       int targetPitch, int rows);
// 8-bit alpha into the alpha byte of white 32-bit texels; the target is first filled with 0xFF.
void copyAlphaInto32(const std::uint8_t* source, std::uint8_t* target, int texelsPerRow, int sourcePitch,
                     int targetPitch, int rows);
// Rows of bytes: one block when the pitches agree, else per row the smaller pitch.
void copyRows(const std::uint8_t* source, std::uint8_t* target, int texelsPerRow, int sourcePitch, int targetPitch,
              int rows);
// 8-bit alpha into the low or the high byte of 16-bit luminance-alpha texels, after filling
// the target with 0xFF.
void copyAlphaIntoLuminanceLow(const std::uint8_t* source, std::uint8_t* target, int texelsPerRow, int sourcePitch,
                               int targetPitch, int rows);
void copyAlphaIntoLuminanceHigh(const std::uint8_t* source, std::uint8_t* target, int texelsPerRow,
                                int sourcePitch, int targetPitch, int rows);
