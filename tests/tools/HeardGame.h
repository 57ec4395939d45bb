#pragma once
// Whole-game runs heard through OpenAL Soft's wave writer.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/WaveSamples.h"

namespace testsupport {

// Runs the game as runStagedQ7 does, heard through the wave writer into heard.wav; answers the
// exit code, the log and what was heard (empty when no wave file was written).
inline int runHeard(const TempDir& game, const char* options, const std::string& script, std::string& log,
                    WaveSamples& heard)
{
    const std::string wave = game.file("heard.wav");
    writeWholeFile(game.file("alsoft.conf"), "[general]\ndrivers=wave\n[wave]\nfile=" + wave + "\n");
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    const std::string savedDrivers = drivers ? drivers : "";
    setenv("ALSOFT_CONF", game.file("alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    const int exitCode = runStagedQ7(game, options, script, log);
    unsetenv("ALSOFT_CONF");
    if (drivers)
        setenv("ALSOFT_DRIVERS", savedDrivers.c_str(), 1);
    else
        unsetenv("ALSOFT_DRIVERS");
    heard = WaveSamples::read(readWholeFile(wave));
    return exitCode;
}

// Script lines that hold until the device has played at least that many more seconds (the game's
// `sound: heard` lines follow the device, as the wave writer does), however quickly frames go.
inline std::string waitHeardSeconds(std::size_t seconds)
{
    std::string lines;
    for (std::size_t n = 0; n <= seconds; ++n)
        lines += "0 wait sound: heard\n";
    return lines;
}

// The strength of the sample music in frames [from, to): the largest amplitude of one of its
// notes (220, 277, 330 and 440 Hz, half a second each) in any whole second there. A note that
// fills half a window gives half its amplitude; the other sounds of the world are noises and
// tones at other pitches, which give next to nothing at these.
inline double musicLevel(const WaveSamples& heard, std::size_t from, std::size_t to = SIZE_MAX)
{
    const auto window = static_cast<std::size_t>(heard.rate);
    to = std::min(to, heard.frames.size());
    double level = 0.0;
    for (std::size_t start = from; window > 0 && start + window <= to; start += window / 4)
        for (const double note : {220.0, 277.0, 330.0, 440.0}) {
            const double step = 2.0 * M_PI * note / heard.rate;
            double re = 0.0, im = 0.0;
            for (std::size_t i = 0; i < window; ++i) {
                re += heard.frames[start + i] * std::cos(step * double(i));
                im -= heard.frames[start + i] * std::sin(step * double(i));
            }
            level = std::max(level, 2.0 * std::hypot(re, im) / double(window));
        }
    return level;
}

} // namespace testsupport
