#pragma once
// Writes a short movie file from generated frames and sound: MPEG-4 video and 16-bit PCM sound
// in an AVI container. Used to make the sample movies and test clips.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace movie {

struct MovieSpec {
    int width = 320;
    int height = 240;
    int framesPerSecond = 25;
    int frameCount = 25;
    // Fills frame n as 0x00RRGGBB pixels, width x height, row by row.
    std::function<void(int n, std::vector<std::uint32_t>& pixels)> frame;
    // Mono 16-bit samples at 22050 Hz; none for a silent movie.
    std::vector<std::int16_t> sound;
};

// False, with the reason in error, when the file could not be written.
bool writeMovie(const std::string& path, const MovieSpec& spec, std::string* error);

} // namespace movie
