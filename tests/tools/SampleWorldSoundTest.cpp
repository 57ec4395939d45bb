// The game on the sample world, heard through OpenAL Soft's wave writer.

#include "tests/support/ChildProcess.h"
#include "tests/support/SampleSoundFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;

// Answers the tool's exit code, or -1 when the shell did not exit normally. Only the tool's path
// is quoted here, so callers quote any argument that may hold spaces.
int run(const std::string& tool, const std::string& arguments)
{
    const std::string command = "\"" + tool + "\" " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads four bytes as a little-endian number, from the highest byte down: 24 08 00 00 (hex) gives
// 0x0824, or 2084. The caller makes sure that at + 4 lies within bytes.
std::uint32_t u32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// The largest sample magnitude of a wave file of 16-bit integer or 32-bit float samples, as a
// fraction of full scale; -1 when the file is not such a wave file.
double peakOf(const std::string& bytes)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return -1.0;
    int bits = 0;
    // Walks the chunks after the 12-byte RIFF header; the condition keeps each chunk's 8-byte id
    // and size inside the file.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = u32(bytes, at + 4);
        const std::size_t body = at + 8;
        // A chunk size larger than what is left is cut to the end of the file, so the sample loops
        // never read past it.
        const std::size_t end = body + std::min<std::size_t>(size, bytes.size() - body);
        // The sample width is at offset 14 of the format chunk. That chunk has to come before the
        // data; otherwise bits is still 0 and the answer is -1.
        if (bytes.compare(at, 4, "fmt ") == 0 && end - body >= 16)
            bits = static_cast<unsigned char>(bytes[body + 14]) | static_cast<unsigned char>(bytes[body + 15]) << 8;
        if (bytes.compare(at, 4, "data") == 0) {
            double peak = 0.0;
            if (bits == 16) {
                for (std::size_t p = body; p + 2 <= end; p += 2) {
                    std::int16_t s;
                    // Copied rather than cast, since a sample may lie at an unaligned address.
                    std::memcpy(&s, bytes.data() + p, 2);
                    // Dividing by 32768 maps -32768 to exactly 1.0 and 16384 to 0.5.
                    peak = std::max(peak, std::abs(s / 32768.0));
                }
            } else if (bits == 32) {
                for (std::size_t p = body; p + 4 <= end; p += 4) {
                    float s;
                    std::memcpy(&s, bytes.data() + p, 4);
                    peak = std::max(peak, static_cast<double>(std::abs(s)));
                }
            } else {
                return -1.0;
            }
            return peak;
        }
        // RIFF pads odd-sized chunks to an even length: a size of 5 moves on by 6.
        at = body + size + (size & 1);
    }
    return -1.0;
}

// A new game on the sample world starts in the hollow, whose marker pushes its music: the
// sound the game plays reaches the sound device.
TEST(SampleWorldGame, PlaysSoundThroughTheWaveWriter)
{
    testsupport::TempDir runtime;
    testsupport::TempDir game;
    ASSERT_EQ(run(MAKE_SAMPLE_WORLD, std::string("\"") + SAMPLE_WORLD_SOURCE + "\" \"" + game.path() + "\""), 0);
    ASSERT_EQ(run(MAKE_SAMPLE_SOUNDS, std::string("\"") + SAMPLE_SOUNDS_SOURCE + "\" \"" + game.path() + "\""), 0);
    const std::string binary = game.file("q7");
    testsupport::placeProgram(Q7_BINARY, binary);
    const std::string wave = game.file("heard.wav");
    testsupport::writeWholeFile(game.file("alsoft.conf"), "[general]\ndrivers=wave\n[wave]\nfile=" + wave + "\n");
    testsupport::writeWholeFile(game.file("script.txt"), "2500 quit\n");
    setenv("Q7_TEST_INSTANCE_DIR", runtime.path().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("Q7_HEADLESS", "1", 1);
    setenv("Q7_SCRIPT", game.file("script.txt").c_str(), 1);
    setenv("ALSOFT_CONF", game.file("alsoft.conf").c_str(), 1);
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    // Copied before the setenv below, which may invalidate the pointer; afterwards the pointer
    // only tells whether the variable was set.
    const std::string savedDrivers = drivers ? drivers : "";
    setenv("ALSOFT_DRIVERS", "wave", 1);

    // The child takes its environment at start, so the variables are set before this.
    testsupport::ChildProcess q7(binary, game.file("stderr.txt"), game.path());
    const bool started = q7.started();
    const int exitCode = started ? q7.waitForExit(600s) : -1;
    // Restored ahead of the assertions, because a failing ASSERT leaves the test at once.
    unsetenv("Q7_SCRIPT");
    unsetenv("ALSOFT_CONF");
    if (drivers)
        setenv("ALSOFT_DRIVERS", savedDrivers.c_str(), 1);
    else
        unsetenv("ALSOFT_DRIVERS");
    ASSERT_TRUE(started);
    const std::string log = testsupport::readWholeFile(game.file("stderr.txt"));
    EXPECT_EQ(exitCode, 0) << log;
    ASSERT_TRUE(std::filesystem::is_regular_file(wave)) << log;
    // In 16-bit samples the threshold is a magnitude of 328 or more; silence (0) and an unreadable
    // file (-1) both fail.
    EXPECT_GT(peakOf(testsupport::readWholeFile(wave)), 0.01) << log;
}

} // namespace
