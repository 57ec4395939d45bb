// Encodes the sample world's movies from generated frames: the opening (a stone column rising
// against a dusk sky while a low chord swells) and the two short closing movies, the world
// burning (movie 6) and a sunrise over green hills (movie 7).
//
// Usage: make-sample-movies <movie folder>

#include "platform/movie/MovieWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Width = 320;
constexpr int Height = 240;
constexpr int FramesPerSecond = 25;
// Together with FramesPerSecond this sets the running time, 50 / 25 = 2 seconds; main derives the
// length of the sound from the same two values, so picture and sound stay equally long.
constexpr int Frames = 50;
constexpr double Pi = 3.14159265358979323846;

// Packs a colour as 0xRRGGBB from channels in 0 to 1. Values outside that range are clamped first,
// as an overflow would spill into the neighbouring channel: (1.0, 0.85, 0.5) gives 0xFFD980.
std::uint32_t rgb(double r, double g, double b)
{
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Paints back to front by overwriting: sky, sun, ground, then column, so the column also covers
// the ground. The buffer must already hold Width * Height pixels, since nothing here resizes it.
void columnFrame(int n, std::vector<std::uint32_t>& pixels)
{
    // Dividing by Frames - 1 makes t exactly 1 at n = 49, so the motion ends at its full extent.
    const double t = static_cast<double>(n) / (Frames - 1);
    // Falls from 240, just below the last row and so no column at all, to 72.
    const double columnTop = Height - t * Height * 0.7;
    for (int y = 0; y < Height; ++y) {
        const double up = 1.0 - static_cast<double>(y) / Height;
        for (int x = 0; x < Width; ++x) {
            // Dusk: violet above, amber at the horizon.
            double r = 0.25 + 0.6 * (1.0 - up), g = 0.12 + 0.3 * (1.0 - up), b = 0.35 + 0.2 * up;
            const double dx = x - Width * 0.75, dy = y - Height * 0.35;
            if (dx * dx + dy * dy < 18.0 * 18.0)
                r = 1.0, g = 0.85, b = 0.5;
            if (y > Height * 0.85)
                r = 0.15, g = 0.2, b = 0.1;
            const double half = 22.0;
            if (std::fabs(x - Width * 0.4) < half && y >= columnTop) {
                // The cosine is 1 on the column's axis and nears 0 at its edges, so the grey runs
                // from 0.75 down to about 0.45 and looks round.
                const double shade = 0.45 + 0.3 * std::cos((x - Width * 0.4) / half * Pi / 2.0);
                r = g = b = shade;
            }
            pixels[static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)] = rgb(r, g, b);
        }
    }
}

// The world burning: a red sky darkening over a ground of embers that flicker.
void burningFrame(int n, std::vector<std::uint32_t>& pixels)
{
    const double t = static_cast<double>(n) / (Frames - 1);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const double up = 1.0 - static_cast<double>(y) / Height;
            double r = 0.9 - 0.6 * t * up, g = 0.25 * (1.0 - up), b = 0.05;
            // Below row 168 the red swings between 0.5 and 1; n shifts the wave by 0.7 a frame,
            // which makes the flicker.
            if (y > Height * 0.7)
                r = 0.5 + 0.5 * std::fabs(std::sin(x * 0.3 + n * 0.7)), g = 0.15, b = 0.0;
            pixels[static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)] = rgb(r, g, b);
        }
}

// A sun rising over green hills into a pale blue sky.
void sunriseFrame(int n, std::vector<std::uint32_t>& pixels)
{
    const double t = static_cast<double>(n) / (Frames - 1);
    const double sunY = Height * (0.75 - 0.45 * t);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const double up = 1.0 - static_cast<double>(y) / Height;
            double r = 0.5 + 0.3 * t * (1.0 - up), g = 0.6 + 0.2 * t, b = 0.9;
            const double dx = x - Width * 0.5, dy = y - sunY;
            if (dx * dx + dy * dy < 24.0 * 24.0)
                r = 1.0, g = 0.95, b = 0.6;
            // The wavy hill line lies between rows 160.8 and 184.8. It is tested after the sun, so
            // the hills hide the sun's lower part while sunY is still near 180.
            if (y > Height * (0.72 + 0.05 * std::sin(x * 0.03)))
                r = 0.2, g = 0.55, b = 0.2;
            pixels[static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)] = rgb(r, g, b);
        }
}

// Mixes 110, 165 and 220 Hz, a root with its fifth and octave, at 22050 samples a second; 2
// seconds give 44100 samples.
std::vector<std::int16_t> chord(double seconds)
{
    const int count = static_cast<int>(seconds * 22050);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = i / 22050.0;
        // Half a sine period: silent at the start, loudest midway and back to silence, so neither
        // end clicks.
        const double swell = std::sin(Pi * t / seconds);
        // The weights 1, 0.6 and 0.4 add up to 2, so halving keeps v within -1 to 1 and the scaled
        // sample within 9000, well inside 16 bits.
        const double v = (std::sin(2 * Pi * 110 * t) + std::sin(2 * Pi * 165 * t) * 0.6 + std::sin(2 * Pi * 220 * t) * 0.4) / 2.0;
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(v * swell * 9000.0));
    }
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sample-movies <movie folder>\n");
        return 2;
    }
    std::error_code ignored;
    std::filesystem::create_directories(argv[1], ignored);
    const struct {
        const char* name;
        void (*frame)(int, std::vector<std::uint32_t>&);
    } movies[] = {{"Column.dat", columnFrame}, {"armageddon.dat", burningFrame}, {"goodEndgame.dat", sunriseFrame}};
    for (const auto& m : movies) {
        movie::MovieSpec spec;
        spec.width = Width;
        spec.height = Height;
        spec.framesPerSecond = FramesPerSecond;
        spec.frameCount = Frames;
        spec.frame = m.frame;
        spec.sound = chord(static_cast<double>(Frames) / FramesPerSecond);
        const std::string path = std::string(argv[1]) + "/" + m.name;
        // The movie is written beside its final name and renamed only when complete, so a failed
        // encoding leaves an earlier movie of that name untouched.
        const std::string temporary = path + ".tmp";
        std::string error;
        if (!movie::writeMovie(temporary, spec, &error)) {
            std::fprintf(stderr, "make-sample-movies: %s: %s\n", path.c_str(), error.c_str());
            std::filesystem::remove(temporary, ignored);
            return 1;
        }
        // A successful rename clears the error code, so a value left from creating the folder
        // cannot be mistaken for a failure here.
        std::filesystem::rename(temporary, path, ignored);
        if (ignored) {
            std::fprintf(stderr, "make-sample-movies: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
