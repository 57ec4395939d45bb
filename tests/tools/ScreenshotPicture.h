#pragma once
// A screenshot the game wrote (q7-<n>.tga, 24 bits) read back for its pixels, and the camera's eye
// the game logged with it.

#include "tests/support/TempDir.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <string>

// A 24-bit TGA screenshot read back.
struct Picture {
    int width = 0;
    int height = 0;
    bool topFirst = false;
    std::string bytes;
    std::size_t start = 0;

    bool read(const std::string& file)
    {
        bytes = testsupport::readWholeFile(file);
        if (bytes.size() < 18 || static_cast<unsigned char>(bytes[16]) != 24)
            return false;
        auto u16 = [&](int at) { return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8; };
        width = u16(12);
        height = u16(14);
        topFirst = (static_cast<unsigned char>(bytes[17]) & 0x20) != 0;
        start = 18 + static_cast<unsigned char>(bytes[0]);
        return bytes.size() >= start + static_cast<std::size_t>(width) * height * 3;
    }
    std::array<int, 3> at(int x, int y) const
    {
        const int row = topFirst ? y : height - 1 - y;
        const std::size_t p = start + (static_cast<std::size_t>(row) * width + x) * 3;
        return {static_cast<unsigned char>(bytes[p + 2]), static_cast<unsigned char>(bytes[p + 1]),
                static_cast<unsigned char>(bytes[p])};
    }
};

// The share of pixels whose colours differ by more than 30 in sum.
inline double changedShare(const Picture& a, const Picture& b)
{
    int changed = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto p = a.at(x, y);
            const auto q = b.at(x, y);
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30 ? 1 : 0;
        }
    return static_cast<double>(changed) / (a.width * a.height);
}

// The camera's eye in the log line of screenshot n; false when there is none.
inline bool screenshotEye(const std::string& log, int n, std::array<float, 3>& eye)
{
    const std::string key = "Screenshot q7-" + std::to_string(n) + ".tga: eye";
    const std::size_t at = log.find(key);
    return at != std::string::npos &&
           std::sscanf(log.c_str() + at + key.size(), "%f %f %f", &eye[0], &eye[1], &eye[2]) == 3;
}
