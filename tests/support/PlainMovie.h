#pragma once
// A silent test movie whose frame n is one colour, colour(n), written where a test's movie player
// looks for it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/movie/MovieWriter.h"

namespace testsupport {

// False, with the reason in error, when the file could not be written.
inline bool writePlainMovie(const std::string& path, int width, int height, int frames,
                            std::uint32_t (*colour)(int n), std::string* error)
{
    movie::MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frameCount = frames;
    spec.frame = [colour](int n, std::vector<std::uint32_t>& pixels) {
        std::fill(pixels.begin(), pixels.end(), colour(n));
    };
    return movie::writeMovie(path, spec, error);
}

} // namespace testsupport
