/*
 * Decodes small hand-built PCM and ADPCM samples and checks the status, the byte count and the
 * output of every step that matters. Each sample goes the same way: header and data become the one
 * entry of a new archive, a loaded source is opened over it, and the decoder made from that source
 * is asked for bytes. The fixture owns the archives and the directory, so they outlast the sources
 * and decoders of a test. ADPCM expectations are worked out by hand from the filter and range in
 * the block's header byte.
 */
#include "audio/archives/AdpcmDecoder.h"
#include "audio/archives/FlexEntrySampleSource.h"
#include "audio/archives/LoadedSampleSource.h"
#include "core/FlexFile.h"
#include "platform/win/FileIo.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/SoundDataWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace sounddata;

// One archive entry per sample; sources over it.
class DecoderFixture : public ::testing::Test {
protected:
    // The source is given a raw pointer to its archive, so the archive is kept in the fixture
    // rather than in this method. The running count gives each call its own file name, which lets
    // one test hold several archives open at once.
    std::unique_ptr<SampleSource> source(const SampleHeader& header, const std::string& data)
    {
        testsupport::ArchiveWriter writer(1);
        writer.entry(0, sampleEntry(header, data));
        const std::string path = dir.file("s" + std::to_string(count++) + ".flx");
        EXPECT_TRUE(writer.writeTo(path));
        archives.push_back(std::make_unique<FlexFile>());
        EXPECT_TRUE(archives.back()->open(path.c_str(), win::GENERIC_READ, -1, 1));
        auto s = std::make_unique<LoadedSampleSource>(archives.back().get(), 0);
        EXPECT_TRUE(s->open());
        return s;
    }

    // Joins byte pairs, low byte first, into at most n samples: 0x00, 0x70 gives 0x7000 = 28672.
    // An odd last byte is left out.
    static std::vector<std::int16_t> samples(const std::vector<std::uint8_t>& bytes, std::size_t n)
    {
        std::vector<std::int16_t> out;
        for (std::size_t i = 0; i + 1 < bytes.size() && out.size() < n; i += 2)
            out.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
        return out;
    }

    testsupport::TempDir dir;
    int count = 0;
    // Held through unique_ptr so that an archive stays at its address when the vector grows;
    // sources point to it.
    std::vector<std::unique_ptr<FlexFile>> archives;
};

TEST_F(DecoderFixture, PcmEndsExactlyAtRequestAndSizesItsBuffer)
{
    auto src = source(makeHeader(1, "p", 22050, 16, 1, SampleHeader::Pcm, 8), "12345678");
    auto decoder = AudioDecoder::create(src.get(), 1000);
    std::uint8_t out[8];
    std::uint32_t produced = 0;
    EXPECT_EQ(decoder->decode(out, 4, &produced), AudioDecoder::More);
    // The second request takes exactly the last 4 of the 8 bytes. Ended has to come together with
    // those bytes, and only the call after it reports Nothing.
    EXPECT_EQ(decoder->decode(out, 4, &produced), AudioDecoder::Ended);
    EXPECT_EQ(produced, 4u);
    EXPECT_EQ(decoder->decode(out, 4, &produced), AudioDecoder::Nothing);
    // Both start with values that differ from the expected ones, so the checks prove that
    // bufferInfo wrote them.
    std::uint32_t size = 1;
    bool streaming = true;
    decoder->bufferInfo(false, &size, &streaming);
    EXPECT_EQ(size, 8u);
    EXPECT_FALSE(streaming);

    // 22050 samples of 2 bytes make 44100 bytes, one second of this sound. The data is longer than
    // that, so the buffer stops at 44100 and the sound is streamed.
    auto big = source(makeHeader(2, "p", 22050, 16, 1, 0, 100000), std::string(100000, 'a'));
    decoder = AudioDecoder::create(big.get(), 1000);
    decoder->bufferInfo(false, &size, &streaming);
    EXPECT_EQ(size, 44100u);
    EXPECT_TRUE(streaming);
    // Encoding 7 has no decoder, and create answers with null. The temporary source lives until
    // the whole expression is done.
    EXPECT_EQ(AudioDecoder::create(source(makeHeader(3, "x", 22050, 16, 1, 7, 2), "zz").get(), 1000), nullptr);
}

// A mono block: filter/range byte, then 14 bytes of two nibbles each (high first).
std::string monoBlock(int filter, int range, std::vector<int> nibbles)
{
    // Padding with zeros to 28 nibbles gives 14 bytes, so that a block is 15 bytes with its header
    // and decodes to 28 samples.
    nibbles.resize(28, 0);
    // Filter 1 with range 12 gives 0x1C.
    std::string block(1, static_cast<char>(filter << 4 | range));
    for (int i = 0; i < 28; i += 2)
        block.push_back(static_cast<char>(nibbles[i] << 4 | nibbles[i + 1]));
    return block;
}

TEST_F(DecoderFixture, AdpcmNibblesFollowTheFilterFormula)
{
    // The nibbles left out are zero, and expected holds just the first few samples of the block.
    struct Case {
        int filter, range;
        std::vector<int> nibbles;
        std::vector<std::int16_t> expected;
    };
    // A nibble is signed and sits in the top four bits of a sample before the range shifts it
    // right. 7 is 28672 at range 0 and 28672 >> 12 = 7 at range 12; 8 stands for -8, so it gives
    // -32768 and -8.
    const Case cases[] = {
        {0, 0, {7, 8}, {28672, -32768}},
        {0, 12, {7, 8}, {7, -8}},
        // Filter 1 (240/256): 7 at range 12 is 1792 -> 7; then (240*7 + 128) >> 8 = 7.
        {1, 12, {7, 0, 0}, {7, 7, 7}},
        // Filter 2 (460, -208): 28672; (460*28672 + 128) >> 8 = 51520 -> 32767 clamped;
        // then (460*32767 - 208*28672 + 128) >> 8 = 35582 -> 32767.
        {2, 0, {7, 0, 0}, {28672, 32767, 32767}},
        // Filter 3 (392, -220): -16384*... nibble 12 (-4) at range 0 is -16384; then (392*-16384 + 128) >> 8 = -25088.
        {3, 0, {12, 0}, {-16384, -25088}},
    };
    for (const Case& c : cases) {
        auto src = source(makeHeader(1, "a", 22050, 16, 1, SampleHeader::Adpcm, 15), monoBlock(c.filter, c.range, c.nibbles));
        auto decoder = AudioDecoder::create(src.get(), 1000);
        // One block of 28 samples at 2 bytes each is 56 bytes, so this request also reaches the
        // end of the stream.
        std::vector<std::uint8_t> out(56);
        std::uint32_t produced = 0;
        EXPECT_EQ(decoder->decode(out.data(), 56, &produced), AudioDecoder::Ended);
        EXPECT_EQ(produced, 56u);
        EXPECT_EQ(samples(out, c.expected.size()), c.expected) << c.filter << "/" << c.range;
    }
}

TEST_F(DecoderFixture, AdpcmStereoInterleavesAndKeepsLeftovers)
{
    // A stereo block is 30 bytes: two header bytes, one for each channel, then 28 bytes of
    // nibbles. Both nibbles of 0x77 are 7, so the channels differ only by their range: 28672 at
    // range 0 and 7 at range 12.
    std::string block{static_cast<char>(0x00), static_cast<char>(0x0C)};  // filters 0/0, ranges 0/12
    block.push_back(static_cast<char>(0x77));
    block += std::string(27, '\0');
    auto src = source(makeHeader(1, "s", 22050, 16, 2, SampleHeader::Adpcm, 60), block + block);
    auto decoder = AudioDecoder::create(src.get(), 1000);
    // Two blocks of 28 samples for 2 channels at 2 bytes make 224 bytes.
    std::vector<std::uint8_t> out(224);
    std::uint32_t produced = 0;
    // One byte is half a sample. The decoder has to keep the rest of the decoded block, or the
    // next 3 bytes would not complete the first pair of samples.
    EXPECT_EQ(decoder->decode(out.data(), 1, &produced), AudioDecoder::More);
    EXPECT_EQ(produced, 1u);
    EXPECT_EQ(decoder->decode(out.data() + 1, 3, &produced), AudioDecoder::More);
    EXPECT_EQ(samples(out, 2), (std::vector<std::int16_t>{28672, 7}));
    EXPECT_EQ(decoder->decode(out.data() + 4, 220, &produced), AudioDecoder::Ended);
    EXPECT_EQ(produced, 220u);
    // Byte 112 is where the second block starts. Filter 0 uses no earlier samples, so it opens
    // with the same pair as the first.
    EXPECT_EQ(samples(std::vector<std::uint8_t>(out.begin() + 112, out.end()), 2), (std::vector<std::int16_t>{28672, 7}));
}

TEST_F(DecoderFixture, AdpcmBadFilterAndPartialTailEndTheStream)
{
    // The first block is good and the second names filter 5. The 56 bytes of the first are still
    // delivered with Ended, and later calls give Nothing.
    auto src = source(makeHeader(1, "a", 22050, 16, 1, SampleHeader::Adpcm, 30), monoBlock(0, 0, {7}) + monoBlock(5, 0, {7}));
    auto decoder = AudioDecoder::create(src.get(), 1000);
    std::vector<std::uint8_t> out(112);
    std::uint32_t produced = 0;
    EXPECT_EQ(decoder->decode(out.data(), 112, &produced), AudioDecoder::Ended);
    EXPECT_EQ(produced, 56u);
    EXPECT_EQ(decoder->decode(out.data(), 112, &produced), AudioDecoder::Nothing);

    // 20 bytes are one whole block and 5 more. The expected answer is Nothing, even though the
    // first 15 bytes would decode by themselves.
    auto tail = source(makeHeader(2, "a", 22050, 16, 1, SampleHeader::Adpcm, 20), monoBlock(0, 0, {7}) + "12345");
    decoder = AudioDecoder::create(tail.get(), 1000);
    EXPECT_EQ(decoder->decode(out.data(), 112, &produced), AudioDecoder::Nothing);
}

} // namespace
