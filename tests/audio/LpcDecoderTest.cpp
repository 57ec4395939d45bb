#include "audio/archives/LoadedSampleSource.h"
#include "audio/archives/LpcDecoder.h"
#include "core/FlexFile.h"
#include "platform/win/FileIo.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/SoundDataWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace sounddata;

// Hand-made codec streams: a stream header, then frames given as coefficient indices and, per
// subframe, lag, pitch gain, excitation gain and the pulse bits.
struct Subframe {
    int lag = 0, gain = 0, excitation = 0;
    std::function<void(LsbBitWriter&)> pulses;
};

void zeroFrameCoefficients(LsbBitWriter& w, int k0Index)
{
    w.put(static_cast<std::uint32_t>(k0Index), 6);
    for (int j = 1; j < 4; ++j)
        w.put(32, 6);
    for (int j = 4; j < 12; ++j)
        w.put(16, 5);  // table entry 32: 0
}

void subframe(LsbBitWriter& w, const Subframe& s)
{
    w.put(static_cast<std::uint32_t>(s.lag), 8);
    w.put(static_cast<std::uint32_t>(s.gain), 4);
    w.put(static_cast<std::uint32_t>(s.excitation), 6);
    s.pulses(w);
}

// Unvoiced pulses: position 0 +2, position 1 -2, the rest 0.
void plusMinusThenZeros(LsbBitWriter& w)
{
    w.put(0b11, 2);
    w.put(0b01, 2);
    for (int i = 2; i < 108; ++i)
        w.put(0, 1);
}

void unvoicedZeros(LsbBitWriter& w)
{
    for (int i = 0; i < 108; ++i)
        w.put(0, 1);
}

// Voiced: +2 at position 0 ("1 1 0 +"), then 0 in context 1 ("0 0"), then 106 zeros in context 0.
void voicedTwoThenZeros(LsbBitWriter& w)
{
    w.put(1, 1), w.put(1, 1), w.put(0, 1), w.put(1, 1);
    w.put(0, 1), w.put(0, 1);
    for (int i = 2; i < 108; ++i)
        w.put(0, 1), w.put(0, 1);
}

// Voiced zeros written as runs: 8 ones and 6 bits v give v + 7 zeros (70, then 38).
void voicedZeroRuns(LsbBitWriter& w)
{
    w.put(0xFF, 8), w.put(63, 6);
    w.put(0xFF, 8), w.put(31, 6);
}

class LpcDecoderTest : public ::testing::Test {
protected:
    std::unique_ptr<AudioDecoder> decoder(std::uint32_t sampleCount, const std::string& stream)
    {
        const std::string data = u32Bytes(sampleCount) + stream;
        testsupport::ArchiveWriter writer(1);
        writer.entry(0, sampleEntry(makeHeader(9, "line", 22050, 16, 1, SampleHeader::Lpc,
                                               static_cast<std::uint32_t>(data.size())),
                                    data));
        const std::string path = dir.file("speech" + std::to_string(count++) + ".flx");
        EXPECT_TRUE(writer.writeTo(path));
        archives.push_back(std::make_unique<FlexFile>());
        EXPECT_TRUE(archives.back()->open(path.c_str(), win::GENERIC_READ, -1, 1));
        sources.push_back(std::make_unique<LoadedSampleSource>(archives.back().get(), 0));
        EXPECT_TRUE(sources.back()->open());
        return AudioDecoder::create(sources.back().get(), 1000);
    }

    static std::vector<std::int16_t> decodeAll(AudioDecoder& d, std::uint32_t bytes, int* result)
    {
        std::vector<std::uint8_t> out(bytes);
        std::uint32_t produced = 0;
        *result = d.decode(out.data(), bytes, &produced);
        std::vector<std::int16_t> s;
        for (std::uint32_t i = 0; i + 1 < produced; i += 2)
            s.push_back(static_cast<std::int16_t>(out[i] | out[i + 1] << 8));
        return s;
    }

    testsupport::TempDir dir;
    int count = 0;
    std::vector<std::unique_ptr<FlexFile>> archives;
    std::vector<std::unique_ptr<SampleSource>> sources;
};

TEST_F(LpcDecoderTest, CoefficientTableIsSymmetric)
{
    EXPECT_FLOAT_EQ(LpcDecoder::coefficient(0), 0.0f);
    EXPECT_FLOAT_EQ(LpcDecoder::coefficient(32), 0.0f);
    EXPECT_FLOAT_EQ(LpcDecoder::coefficient(47), 0.724405f);
    EXPECT_FLOAT_EQ(LpcDecoder::coefficient(17), -0.724405f);
    EXPECT_FLOAT_EQ(LpcDecoder::coefficient(1), -0.996776f);
}

TEST_F(LpcDecoderTest, UnvoicedFrameWithoutFilterIsTheScaledPulses)
{
    LsbBitWriter w;
    w.put(0, 1), w.put(0, 4), w.put(1, 4), w.put(0, 6);  // D 0, T 32, scale[0] 16, ratio 1.04
    zeroFrameCoefficients(w, 32);                          // index 32 is not below T: unvoiced
    subframe(w, {0, 0, 0, plusMinusThenZeros});
    for (int s = 1; s < 4; ++s)
        subframe(w, {0, 0, 0, unvoicedZeros});
    auto d = decoder(432, w.bytes());
    int result = 0;
    // The stream's last sample falls inside the first chunk: 1 with what was written, then 0.
    auto out = decodeAll(*d, 1000, &result);
    EXPECT_EQ(result, AudioDecoder::Ended);
    ASSERT_EQ(out.size(), 432u);
    EXPECT_EQ(out[0], 32);
    EXPECT_EQ(out[1], -32);
    EXPECT_EQ(out[2], 0);
    decodeAll(*d, 1000, &result);
    EXPECT_EQ(result, AudioDecoder::Nothing);
}

TEST_F(LpcDecoderTest, VoicedFrameGlidesIntoItsFilterAndRepeatsThePitch)
{
    LsbBitWriter w;
    w.put(0, 1), w.put(0, 4), w.put(15, 4), w.put(0, 6);  // scale[0] = 128
    zeroFrameCoefficients(w, 1);                            // k0 = -0.996776, voiced
    subframe(w, {0, 0, 0, voicedTwoThenZeros});             // excitation 256 at sample 0
    subframe(w, {0, 15, 0, voicedZeroRuns});                // gain 1, delay 108: 256 at sample 108
    subframe(w, {0, 0, 0, voicedZeroRuns});
    subframe(w, {0, 0, 0, voicedZeroRuns});
    auto d = decoder(432, w.bytes());
    int result = 0;
    auto out = decodeAll(*d, 864, &result);
    EXPECT_EQ(result, AudioDecoder::More);
    ASSERT_EQ(out.size(), 432u);
    // Block 0 filters with a quarter of k0: y(n) = 0.249194 y(n-1).
    const std::vector<std::int16_t> first{256, 64, 16, 4, 1, 0};
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 6), first);
    // From block 3 on the whole k0 applies: 256, 255.17, 254.35, 253.53.
    const std::vector<std::int16_t> later{256, 255, 254, 254};
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 108, out.begin() + 112), later);
}

TEST_F(LpcDecoderTest, HalfRateInterpolatesBetweenPulses)
{
    LsbBitWriter w;
    w.put(1, 1), w.put(0, 4), w.put(1, 4), w.put(0, 6);  // D 1, scale[0] 16
    zeroFrameCoefficients(w, 32);                          // unvoiced, no filter
    // Phase 0, Z 0: pulses at even positions; +2 at 0 and 2, the rest 0.
    w.put(0, 8), w.put(0, 4), w.put(0, 6), w.put(0, 1), w.put(0, 1);
    w.put(0b11, 2), w.put(0b11, 2);
    for (int i = 2; i < 54; ++i)
        w.put(0, 1);
    for (int s = 1; s < 4; ++s) {
        w.put(0, 8), w.put(0, 4), w.put(0, 6), w.put(0, 1), w.put(1, 1);
        for (int i = 0; i < 54; ++i)
            w.put(0, 1);
    }
    auto d = decoder(432, w.bytes());
    int result = 0;
    auto out = decodeAll(*d, 864, &result);
    ASSERT_EQ(out.size(), 432u);
    // ge halves to 8: pulses 2 give 16. Position 1: 0.59738597 * (2 + 2) - 0.11459156 * (0 + 0)
    // = 2.3895 -> 19.116; position 3: 0.59738597 * 2 - 0.11459156 * 2 = 0.9656 -> 7.725.
    EXPECT_EQ(out[0], 16);
    EXPECT_EQ(out[1], 19);
    EXPECT_EQ(out[2], 16);
    EXPECT_EQ(out[3], 8);
    // Position 5: -0.11459156 * 2 + 0.01803268 * 2 = -0.19312 -> -1.545.
    EXPECT_EQ(out[5], -2);
}

// A stream cut inside its second frame ends after its first, whatever the request size: no zeros
// stand in for the frame that failed, and the call that gave the last bytes says so.
TEST_F(LpcDecoderTest, CutStreamEndsAtItsLastWholeFrameForEveryRequestSize)
{
    LsbBitWriter w;
    w.put(0, 1), w.put(0, 4), w.put(1, 4), w.put(0, 6);
    zeroFrameCoefficients(w, 32);
    subframe(w, {0, 0, 0, plusMinusThenZeros});
    for (int s = 1; s < 4; ++s)
        subframe(w, {0, 0, 0, unvoicedZeros});
    zeroFrameCoefficients(w, 32);
    subframe(w, {0, 0, 0, unvoicedZeros}); // the second frame stops after its first subframe
    for (const std::uint32_t request : {4096u, 1000u, 864u, 100u, 2u}) {
        auto d = decoder(100000, w.bytes());
        std::vector<std::int16_t> all;
        int result = AudioDecoder::More;
        int lastWithData = -1;
        for (int call = 0; call < 2000 && result == AudioDecoder::More; ++call) {
            const auto part = decodeAll(*d, request, &result);
            all.insert(all.end(), part.begin(), part.end());
            if (!part.empty())
                lastWithData = result;
        }
        ASSERT_EQ(all.size(), 432u) << "request " << request;
        EXPECT_EQ(all[0], 32) << "request " << request;
        EXPECT_EQ(all[1], -32) << "request " << request;
        // A request that the frame fills exactly cannot know the stream ends there.
        EXPECT_EQ(lastWithData, 864 % request == 0 ? AudioDecoder::More : AudioDecoder::Ended) << "request " << request;
        decodeAll(*d, request, &result);
        EXPECT_EQ(result, AudioDecoder::Nothing) << "request " << request;
    }
}

TEST_F(LpcDecoderTest, TruncatedDataAndLongLagsEndTheStream)
{
    LsbBitWriter w;
    w.put(0, 1), w.put(0, 4), w.put(0, 4), w.put(0, 6);
    zeroFrameCoefficients(w, 32);
    auto cut = decoder(100000, w.bytes());  // claims far more samples than its bits hold
    int result = 0;
    auto out = decodeAll(*cut, 4000, &result);
    EXPECT_EQ(result, AudioDecoder::Nothing);

    LsbBitWriter lag;
    lag.put(0, 1), lag.put(0, 4), lag.put(0, 4), lag.put(0, 6);
    zeroFrameCoefficients(lag, 32);
    subframe(lag, {250, 15, 0, unvoicedZeros});  // reaches before the history
    for (int s = 1; s < 4; ++s)
        subframe(lag, {0, 0, 0, unvoicedZeros});
    auto far = decoder(432, lag.bytes());
    decodeAll(*far, 864, &result);
    EXPECT_EQ(result, AudioDecoder::Nothing);
}

} // namespace
