// The journal's sound options in the running game, heard through OpenAL Soft's wave writer: the
// page shows the volumes options.ini holds, closing it untouched keeps them (and the music), and a
// volume set there is heard at once, stored, and heard again after a restart.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/win/Profile.h"
#include "tests/support/SampleSoundFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/HeardGame.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/WaveSamples.h"

namespace {

using testsupport::musicLevel;
using testsupport::runHeard;
using testsupport::WaveSamples;

// The journal given, "o" (journal_options) opens its options, the next-page key turns to the
// spread whose left page holds the volume sliders.
const std::string openSoundOptions = "0 give 946\n"
                                     "0 screenshot\n"
                                     "0 wait Screenshot\n"
                                     "0 WM_KEYDOWN 0x4F 0x00180001\n"
                                     "0 WM_KEYUP 0x4F 0xC0180001\n"
                                     "0 wait book: section 5 spread 0\n"
                                     "0 WM_KEYDOWN 0x66 0x004D0001\n"
                                     "0 WM_KEYUP 0x66 0xC04D0001\n"
                                     "0 wait book: section 5 spread 2\n"
                                     "0 seen book: turn complete\n";
// The hollow's music fades in over two seconds of the game's time, which a busy machine stretches
// over more heard seconds: what follows is held until six seconds of script time have passed, so
// that the music plays at its rest volume, and then until the device has played three seconds more.
constexpr int steadyAt = 6000;

std::string heardSecondsAfterSteady(std::size_t seconds)
{
    std::string lines;
    for (std::size_t n = 0; n <= seconds; ++n)
        lines += std::to_string(steadyAt) + " wait sound: heard\n";
    return lines;
}

std::string afterSteady(const std::string& line)
{
    return std::to_string(steadyAt) + " " + line + "\n";
}

// Escape closes the book; the game goes on until the device has played five more seconds before
// it quits.
const std::string closeAndListen = afterSteady("WM_KEYDOWN 0x1B 0x00010001") + afterSteady("WM_KEYUP 0x1B 0xC0010001") +
                                   afterSteady("wait book: closed") + heardSecondsAfterSteady(5) + afterSteady("quit");
constexpr std::size_t listenedSeconds = 3;

// The last seconds heard before the game quit: the stretch ends at the device's last `sound: heard`
// line, which let the script's last wait go, since the device goes on playing (silence, or a starved
// stream) while a busy machine shuts the game down.
std::pair<std::size_t, std::size_t> lastHeard(const WaveSamples& heard, const std::string& log)
{
    const std::string line = "sound: heard ";
    const std::size_t at = log.rfind(line);
    const long seconds = at == std::string::npos ? -1 : std::strtol(log.c_str() + at + line.size(), nullptr, 10);
    const auto rate = static_cast<std::size_t>(heard.rate);
    const std::size_t end = seconds > 0 ? std::min(heard.frames.size(), static_cast<std::size_t>(seconds) * rate)
                                        : heard.frames.size();
    const std::size_t stretch = listenedSeconds * rate;
    return {end > stretch ? end - stretch : 0, end};
}

int stored(const testsupport::TempDir& game, const char* key)
{
    return static_cast<int>(win::getPrivateProfileInt("Sound", key, -1, game.file("options.ini").c_str()));
}

TEST(OptionsVolumeGame, TheSoundOptionsShownAndClosedUntouchedKeepTheVolumesAndTheMusic)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::stageBookGame(game, error)) << error;
    ASSERT_TRUE(testsupport::writeSampleSounds(SAMPLE_SOUNDS_SOURCE, game, error)) << error;
    std::string log;
    WaveSamples heard;
    ASSERT_EQ(runHeard(game, "[Game]\r\nGame Rasterizer=2\r\n[Sound]\r\nMusicVolume=60\r\nSpeechVolume=80\r\n",
                       openSoundOptions + closeAndListen, log, heard),
              0)
        << log;
    ASSERT_NE(log.find("book: closed"), std::string::npos) << log;
    EXPECT_EQ(stored(game, "MasterVolume"), 100);
    EXPECT_EQ(stored(game, "MusicVolume"), 60);
    EXPECT_EQ(stored(game, "SpeechVolume"), 80);

    // The hollow's music plays on after the book closed as loud as it played before.
    ASSERT_GT(heard.rate, 0) << log;
    const double whole = musicLevel(heard, 0);
    const auto [from, to] = lastHeard(heard, log);
    const double after = musicLevel(heard, from, to);
    EXPECT_GT(whole, 0.01) << log;
    EXPECT_GT(after, whole * 0.6) << "music " << whole << " while the game ran, " << after << " after the book closed\n" << log;
}

TEST(OptionsVolumeGame, AMusicVolumeSetOnTheSoundOptionsIsHeardAtOnceStoredAndHeardAfterARestart)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::stageBookGame(game, error)) << error;
    ASSERT_TRUE(testsupport::writeSampleSounds(SAMPLE_SOUNDS_SOURCE, game, error)) << error;
    std::string log;
    WaveSamples heard;
    // A click on the music slider's track about a quarter along, at (165, 287) on the screen.
    ASSERT_EQ(runHeard(game, "[Game]\r\nGame Rasterizer=2\r\n",
                       openSoundOptions + heardSecondsAfterSteady(listenedSeconds) +
                           afterSteady("WM_MOUSEMOVE 0 0x011F00A5") + afterSteady("WM_LBUTTONDOWN 1 0x011F00A5") +
                           afterSteady("WM_LBUTTONUP 0 0x011F00A5") + closeAndListen,
                       log, heard),
              0)
        << log;
    const int music = stored(game, "MusicVolume");
    EXPECT_GT(music, 5) << log;
    EXPECT_LT(music, 50) << log;
    EXPECT_EQ(stored(game, "SpeechVolume"), 100);
    EXPECT_EQ(stored(game, "MasterVolume"), 100);

    // Before the click the music played at the default 75, after the book closed at the new volume.
    ASSERT_GT(heard.rate, 0) << log;
    const double atDefault = musicLevel(heard, 0);
    const auto [from, to] = lastHeard(heard, log);
    const double changed = musicLevel(heard, from, to);
    const double expected = atDefault * music / 75.0;
    EXPECT_GT(changed, expected * 0.7) << atDefault << " at 75, " << changed << " at " << music;
    EXPECT_LT(changed, expected * 1.4) << atDefault << " at 75, " << changed << " at " << music;

    // The next game reads the stored volume: its music never plays louder than that.
    WaveSamples restarted;
    ASSERT_EQ(runHeard(game, nullptr, "0 screenshot\n0 wait Screenshot\n" + heardSecondsAfterSteady(5) + afterSteady("quit"),
                       log, restarted),
              0)
        << log;
    ASSERT_GT(restarted.rate, 0) << log;
    const auto [againFrom, againTo] = lastHeard(restarted, log);
    const double again = musicLevel(restarted, againFrom, againTo);
    EXPECT_GT(again, changed * 0.7) << changed << " before the restart, " << again << " after it";
    EXPECT_LT(again, changed * 1.4) << changed << " before the restart, " << again << " after it";
    EXPECT_EQ(stored(game, "MusicVolume"), music);
}

} // namespace
