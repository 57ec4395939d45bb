// Pausing the game's sound in the running game, heard through OpenAL Soft's wave writer: a map used
// from the world shows its picture with every sound paused (the music, the ambience and the
// world's positional sounds), and they play on once a key closes it; the map the map key opens
// pauses nothing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Profile.h"
#include "tests/support/SampleSoundFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/HeardGame.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/WaveSamples.h"

namespace {

using testsupport::waitHeardSeconds;
using testsupport::WaveSamples;

// How long the map stays open: the script waits for that many seconds of sound heard (the game's
// `sound: heard` lines follow the device, as the wave writer does), however quickly its frames go.
// A pause is heard as a silence about that long.
constexpr std::size_t HoldTenths = 40;
// Levels (root mean square, full scale 1): below `Silent` nothing plays; the hollow's quietest
// ambience stands near 3e-3, its music near 1e-1.
constexpr double Silent = 1e-4, Sounding = 1e-3;

// The loudness of each tenth of a second heard: the root mean square of its frames.
std::vector<double> tenthLevels(const WaveSamples& heard)
{
    std::vector<double> levels;
    const auto block = static_cast<std::size_t>(heard.rate / 10);
    for (std::size_t at = 0; block > 0 && at + block <= heard.frames.size(); at += block) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + block; ++i)
            sum += double(heard.frames[i]) * heard.frames[i];
        levels.push_back(std::sqrt(sum / double(block)));
    }
    return levels;
}

// The longest run of silent tenths with sound before and after it (the silence before the first
// sound and after the last is not a pause).
struct Silence {
    std::size_t start = 0, length = 0;
};

Silence longestSilenceBetweenSounds(const std::vector<double>& levels)
{
    const auto sounding = [](double level) { return level > Sounding; };
    const auto first = std::find_if(levels.begin(), levels.end(), sounding);
    const auto last = std::find_if(levels.rbegin(), levels.rend(), sounding).base();
    Silence longest;
    for (auto at = first; at < last;) {
        const auto end = std::find_if(at, last, [](double level) { return level >= Silent; });
        if (std::size_t(end - at) > longest.length)
            longest = {std::size_t(at - levels.begin()), std::size_t(end - at)};
        at = end < last ? end + 1 : last;
    }
    return longest;
}

struct MapCase {
    const char* name;
    // Lines that open the map, up to a wait for its open line.
    const char* open;
    const char* opened;
    bool pauses;
};

// The hollow plays for two seconds; the map opens, stays open for the hold and Space closes it;
// the game goes on for four more seconds. Either map is paused or not for as long as it is open.
TEST(SoundPauseGame, OnlyTheMapUsedFromTheWorldSilencesEverySoundWhileItIsOpen)
{
    const MapCase cases[] = {
        // The hollow's map (5599, record 1), given, let go beside the player character and used.
        {"a map used from the world", "0 give 5599\n0 drop 5599 6150 9300\n0 use 5599\n0 wait map: open 1\n",
         "map: open 1", true},
        // With story flag 78 set, the map key ("m") opens the picture of the map the player is on.
        {"the map key", "0 flag 78 1\n0 WM_KEYDOWN 0x4D 0x00320001\n0 WM_KEYUP 0x4D 0xC0320001\n"
                        "0 wait map: open 9\n",
         "map: open 9", false},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir game;
        std::string error;
        ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
        ASSERT_TRUE(testsupport::writeSampleSounds(SAMPLE_SOUNDS_SOURCE, game, error)) << error;
        const std::string options = win::setProfileValue("", "Game", "Start", "sample-hollow.ini");
        const std::string script = "0 screenshot\n0 wait Screenshot q7-0\n" + waitHeardSeconds(2) + c.open +
                                   waitHeardSeconds(HoldTenths / 10) +
                                   "0 WM_KEYDOWN 0x20 0x00390001\n0 WM_KEYUP 0x20 0xC0390001\n0 wait map: closed\n" +
                                   waitHeardSeconds(4) + "0 quit\n";
        std::string log;
        WaveSamples heard;
        ASSERT_EQ(testsupport::runHeard(game, options.c_str(), script, log, heard), 0) << log;
        const std::size_t opened = log.find(std::string(c.opened) + "\n");
        ASSERT_NE(opened, std::string::npos) << log;
        ASSERT_NE(log.find("map: closed\n", opened), std::string::npos) << log;
        ASSERT_GT(heard.rate, 0) << log;

        const std::vector<double> levels = tenthLevels(heard);
        const Silence silence = longestSilenceBetweenSounds(levels);
        if (!c.pauses) {
            // A pause would silence the whole hold: not even half of it is silent.
            EXPECT_LT(silence.length, HoldTenths / 2) << "a silence of " << silence.length << " tenths at tenth "
                                                      << silence.start;
            continue;
        }
        // Nothing plays for the hold, give or take a second of the writer mixing ahead or behind.
        EXPECT_GE(silence.length, HoldTenths - 10) << "the longest silence: " << silence.length << " tenths";
        // The hollow's music played up to the map and plays on within two seconds of its close.
        const std::size_t tenth = static_cast<std::size_t>(heard.rate / 10);
        const std::size_t end = silence.start + silence.length;
        EXPECT_GT(testsupport::musicLevel(heard, silence.start > 20 ? (silence.start - 20) * tenth : 0,
                                          silence.start * tenth),
                  0.01)
            << "no music before the map";
        EXPECT_GT(testsupport::musicLevel(heard, end * tenth, (end + 20) * tenth), 0.01) << "no music after the map";
    }
}

} // namespace
