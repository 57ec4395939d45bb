// The options pages' working copy read from options.ini and the quality presets.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/win/Profile.h"
#include "tests/support/TempDir.h"
#include "ui/BookOptions.h"

namespace {

// The view distance is the middle plane's place between 2000 and 4000: 2500 gives 500 / 2000 =
// 0.25, 3000 gives 0.5. The volumes come in as percentages, so 80 and 50 read as 0.8 and 0.5.
TEST(BookOptions, TheCopyComesFromTheIniWithItsDefaults)
{
    testsupport::TempDir folder;
    const std::string ini = folder.file("options.ini");
    BookOptions missing = BookOptions::read(ini, 2500.0f, 80, 50, 0);
    EXPECT_FLOAT_EQ(missing.viewDistance, 0.25f);
    EXPECT_FLOAT_EQ(missing.terrainDistance, 0.4f);
    EXPECT_EQ(missing.conversationMode, 2);
    EXPECT_EQ(missing.avatarVoice, 1);
    EXPECT_EQ(missing.preset, 0);
    EXPECT_FLOAT_EQ(missing.masterVolume, 0.8f);
    EXPECT_FLOAT_EQ(missing.musicVolume, 0.5f);

    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the read. A far plane of 9000 over a middle of 3000 is 9000 / 3000 - 1 = 2, which is held to
    // 1.0.
    std::ofstream(ini) << "[Performance]\nMiddleClippingPlaneDistance=3000\nFarClippingPlaneDistance=9000\n"
                          "[Conversation]\nEnableText=1\nEnableAudio=0\nEnableConvoReplies=0\n";
    const BookOptions read = BookOptions::read(ini, 3000.0f, 0, 0, 0);
    EXPECT_FLOAT_EQ(read.viewDistance, 0.5f);
    EXPECT_FLOAT_EQ(read.terrainDistance, 1.0f);
    EXPECT_EQ(read.conversationMode, 1);
    EXPECT_EQ(read.avatarVoice, 0);
    // A middle distance of 0 gives no extra terrain instead of a division by zero.
    EXPECT_FLOAT_EQ(BookOptions::read(ini, 0.0f, 0, 0, 0).terrainDistance, 0.0f);

    BookOptions full = read;
    full.viewDistance = 1.0f;
    EXPECT_FLOAT_EQ(full.middleDistance(), 4000.0f);
    // The way back: 4000 * (1 + 1.0) = 8000.
    EXPECT_FLOAT_EQ(full.farDistance(4000.0f), 8000.0f);
}

TEST(BookOptions, PresetsWrittenAreRecognisedAndOthersAreNot)
{
    testsupport::TempDir folder;
    const std::string ini = folder.file("options.ini");
    EXPECT_EQ(BookOptions::detectPreset(ini), 0);
    // Each preset is written over the one before in the same file, so a preset has to replace what
    // the last one set to be recognised.
    for (int preset = 1; preset <= BookOptions::PresetCount; ++preset) {
        SCOPED_TRACE(preset);
        BookOptions::writePreset(ini, preset);
        EXPECT_EQ(BookOptions::detectPreset(ini), preset);
    }
    // The default of -1 differs from both expected values, so a key that was not written fails
    // here.
    EXPECT_EQ(win::getPrivateProfileInt("Performance", "HiResSky", -1, ini.c_str()), 1u);
    EXPECT_EQ(win::getPrivateProfileInt("Lighting", "MoveDelta", -1, ini.c_str()), 5u);
    // Keys the test ignores do not matter; one it compares does.
    win::writePrivateProfileString("Lighting", "MoveDelta", "77", ini.c_str());
    EXPECT_EQ(BookOptions::detectPreset(ini), 4);
    win::writePrivateProfileString("Sound", "ASoundCount", "8", ini.c_str());
    EXPECT_EQ(BookOptions::detectPreset(ini), 0);
    // 5 lies past the last preset; the file matches none afterwards.
    BookOptions::writePreset(ini, 5);
    EXPECT_EQ(BookOptions::detectPreset(ini), 0);
}

} // namespace
