#pragma once
// Whole-game runs heard through OpenAL Soft's wave writer.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/WaveSamples.h"

namespace testsupport {

// The wave writer starts its file afresh each time the game opens the sound device, as every load
// does. Its file is therefore a pipe: each opening's wave is read to its end and the frames of all
// of them are joined in order, so that what was heard before a load is kept.
class WaveTap {
public:
    explicit WaveTap(std::string path) : path_(std::move(path))
    {
        ::unlink(path_.c_str());
        if (::mkfifo(path_.c_str(), 0600) == 0)
            reader_ = std::thread([this] { read(); });
    }
    WaveTap(const WaveTap&) = delete;
    WaveTap& operator=(const WaveTap&) = delete;
    ~WaveTap() { finish(); }

    // Stops listening once the game has ended; answers everything heard.
    WaveSamples finish()
    {
        if (reader_.joinable()) {
            done_ = true;
            // Empty openings wake the reader waiting for the next one, until it has ended.
            while (!ended_) {
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                else if (errno != ENXIO)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            reader_.join();
        }
        return heard_;
    }

private:
    void read()
    {
        for (;;) {
            const int fd = ::open(path_.c_str(), O_RDONLY);
            if (fd < 0)
                break;
            std::string bytes;
            char chunk[1 << 16];
            for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
                bytes.append(chunk, static_cast<std::size_t>(n));
            ::close(fd);
            if (bytes.empty() && done_)
                break;
            const WaveSamples part = WaveSamples::read(bytes);
            if (part.rate > 0) {
                heard_.rate = part.rate;
                heard_.frames.insert(heard_.frames.end(), part.frames.begin(), part.frames.end());
            }
        }
        ended_ = true;
    }

    std::string path_;
    std::thread reader_;
    std::atomic<bool> done_{false};
    std::atomic<bool> ended_{false};
    WaveSamples heard_;
};

// Runs the game as runStagedQ7 does, heard through the wave writer; answers the exit code, the log
// and what was heard across every opening of the sound device (empty when nothing was written).
inline int runHeard(const TempDir& game, const char* options, const std::string& script, std::string& log,
                    WaveSamples& heard)
{
    const std::string wave = game.file("heard.wav");
    WaveTap tap(wave);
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
    heard = tap.finish();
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
