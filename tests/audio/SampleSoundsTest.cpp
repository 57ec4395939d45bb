/*
 * Encodes synthesized sounds and runs them back through the game's decoders, then builds the
 * sample sound archives and opens them as a database. The codec tests judge the result by energy,
 * since both encodings lose detail: ADPCM by its noise against the source, the speech codec by
 * loudness alone. The archive test works through global objects that openSoundDatabase sets up, so
 * it has to close them again.
 */
#include "audio/archives/AudioDecoder.h"
#include "audio/archives/CachedSampleSource.h"
#include "audio/archives/MusicFile.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SoundDatabase.h"
#include "audio/archives/SpeechFile.h"
#include "tests/support/SampleSoundFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tools/SampleSounds.h"
#include "tools/SoundDataWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(SampleSoundsTest, AdpcmEncodingDecodesCloseToItsSource)
{
    const auto tone = samplesounds::synthesize("tone", 440, 0.5, 0.5, {}, 0, 1);
    const std::string coded = samplesounds::encodeAdpcm(tone);
    // A mono ADPCM block is 15 bytes and holds 28 samples; anything else would leave a partial
    // block at the end.
    ASSERT_EQ(coded.size() % 15, 0u);
    const SampleHeader header =
        sounddata::makeHeader(1, "t", 22050, 16, 1, SampleHeader::Adpcm, static_cast<std::uint32_t>(coded.size()));
    // The source gets a pointer into the coded string, so that string has to stay alive and
    // unchanged until decoding is done.
    CachedSampleSource source(header, reinterpret_cast<const std::uint8_t*>(coded.data()), nullptr);
    ASSERT_TRUE(source.open());
    auto decoder = AudioDecoder::create(&source, 1000);
    // 56 bytes, or 28 samples, for each 15-byte block.
    std::vector<std::uint8_t> out(coded.size() / 15 * 56);
    std::uint32_t produced = 0;
    decoder->decode(out.data(), static_cast<std::uint32_t>(out.size()), &produced);
    ASSERT_EQ(produced, out.size());
    double signal = 0, noise = 0;
    // Runs over the source's length, because the last block may decode to more samples than the
    // tone has.
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const auto decoded = static_cast<std::int16_t>(out[2 * i] | out[2 * i + 1] << 8);
        signal += double(tone[i]) * tone[i];
        noise += double(decoded - tone[i]) * (decoded - tone[i]);
    }
    // 20 dB means that the signal holds over 100 times the energy of the error.
    EXPECT_GT(10 * std::log10(signal / noise), 20.0);  // dB
}

TEST(SampleSoundsTest, SpeechCodecEncodingKeepsLengthAndLoudness)
{
    const auto voice = samplesounds::synthesize("voice", 130, 0.6, 0.4, {}, 0, 3);
    const std::string coded = samplesounds::encodeLpc(voice);
    const SampleHeader header =
        sounddata::makeHeader(1, "v", 22050, 16, 1, SampleHeader::Lpc, static_cast<std::uint32_t>(coded.size()));
    CachedSampleSource source(header, reinterpret_cast<const std::uint8_t*>(coded.data()), nullptr);
    ASSERT_TRUE(source.open());
    auto decoder = AudioDecoder::create(&source, 1000);
    // The 1000 spare bytes let the decoder run past the voice if it would. It must stop by itself
    // at exactly the voice's length and report Ended.
    std::vector<std::uint8_t> out(voice.size() * 2 + 1000);
    std::uint32_t produced = 0;
    EXPECT_EQ(decoder->decode(out.data(), static_cast<std::uint32_t>(out.size()), &produced), AudioDecoder::Ended);
    ASSERT_EQ(produced, voice.size() * 2);
    double in = 0, decoded = 0;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const auto d = static_cast<std::int16_t>(out[2 * i] | out[2 * i + 1] << 8);
        in += double(voice[i]) * voice[i];
        decoded += double(d) * d;
    }
    // Both sums cover the same number of samples, so the count cancels and this is the ratio of
    // the RMS levels. Twice the amplitude gives 4 times the energy and a ratio of 2.
    const double ratio = std::sqrt(decoded / in);
    EXPECT_GT(ratio, 0.3);
    EXPECT_LT(ratio, 3.0);
}

TEST(SampleSoundsTest, TheSampleWorldsSoundArchivesOpenAndHoldTheirSounds)
{
    testsupport::TempDir dir;
    std::string error;
    // On failure the writer's own message is printed.
    ASSERT_TRUE(testsupport::writeSampleSounds(std::string(Q7_SOURCE_DIR) + "/data/sample-sounds.json", dir, error)) << error;
    SoundDatabaseConfig config;
    config.soundFolder = dir.file("sound");
    config.speechPath = dir.file("sound/speech.flx");
    config.musicPath = dir.file("sound/music.flx");
    ASSERT_TRUE(openSoundDatabase(config));
    SoundTemplateHeader wind;
    // These lookups return 0 on success, not an index.
    EXPECT_EQ(sfxTemplateFile->findByName("Wind", &wind), 0);
    EXPECT_EQ(footstepSounds.footstepsTemplate, 5);
    EXPECT_TRUE(speechFile->hasSample(1));
    SampleHeader theme;
    // An assertion, because the encoding read next means nothing unless the header was filled in.
    ASSERT_EQ(musicFile->getHeader(0, &theme), 0);
    EXPECT_EQ(theme.encoding, static_cast<std::uint32_t>(SampleHeader::Adpcm));
    // The archives are reached through globals; closing them here leaves no open files in the
    // directory and no state for the next test.
    closeSoundDatabase();
}

} // namespace
