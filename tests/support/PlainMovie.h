#pragma once
// A silent test movie whose frame n is one colour, colour(n), written where a test's movie player
// looks for it.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "audio/movie/MoviePlayer.h"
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

// Delivers the window's movie messages until no player is left (hang guard only).
inline void playMoviesToTheirEnd()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (currentMoviePlayer() && std::chrono::steady_clock::now() < deadline) {
        pumpMovie();
        movieMessageHook(nullptr, MovieFrameMessage, 0, 0);
        movieMessageHook(nullptr, MovieEventMessage, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace testsupport
