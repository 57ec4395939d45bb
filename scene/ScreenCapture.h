#pragma once
// A picture captured from the back end: one 16-bit 5-6-5 frame in the stored bitmap layout (a
// 24-byte bitmap header, the frame's 20-byte header, one row offset per row counted from the
// frame's start, then the rows). The still scene reduces it to 640 x 480 and shows it through a
// canvas.

#include <cstdint>
#include <vector>

class Canvas;

class ScreenCapture {
public:
    static constexpr int StillWidth = 640;
    static constexpr int StillHeight = 480;

    // A black picture of the size in that layout.
    static std::vector<std::uint8_t> make(int width, int height);
    // The picture's size; false when the bytes are not such a picture (a header, row table or row
    // outside them).
    static bool size(const std::vector<std::uint8_t>& picture, int& width, int& height);
    // Row y of a checked picture.
    static const std::uint8_t* row(const std::vector<std::uint8_t>& picture, int y);
    static std::uint8_t* row(std::vector<std::uint8_t>& picture, int y);
    // The picture box-filtered to 640 x 480, each colour channel averaged apart; empty for bytes
    // that are not a picture.
    static std::vector<std::uint8_t> reduce(const std::vector<std::uint8_t>& picture);
    // Copies a 640 x 480 picture into a 640 x 480 16-bit canvas; false when either does not fit.
    static bool fillCanvas(const std::vector<std::uint8_t>& picture, Canvas& canvas);
};
