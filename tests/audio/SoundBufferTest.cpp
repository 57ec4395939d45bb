/*
 * Checks the volume, pitch and format conversions against fixed numbers, then plays sounds on a
 * loopback device and compares the rendered floats with the samples that went in. pcm() wraps
 * samples as a source, made() creates a sound from them, and render() pulls audio from the device
 * and calls service() on the sounds it is given. A streaming sound needs those calls to play on,
 * so tests pass it to render() except where a stall is intended.
 */
#include "audio/SoundBuffer.h"
#include "audio/SoundConversions.h"
#include "audio/SoundSettings.h"
#include "audio/archives/CachedSampleSource.h"
#include "platform/sound/SoundDevice.h"
#include "tools/SoundDataWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace sounddata;

TEST(SoundConversionsTest, VolumePitchAndFormats)
{
    struct Volume {
        int percent;
        std::int32_t decibels;
    };
    // The table fits 600 * log2(percent / 100) cut towards zero: 50 gives -600, and 1 gives
    // -3986.3, hence -3986. Zero has no logarithm and maps to the floor of -10000, while 200 is
    // held at full volume.
    for (const Volume v : {Volume{0, -10000}, {1, -3986}, {50, -600}, {100, 0}, {200, 0}})
        EXPECT_EQ(volumeToDecibels(static_cast<std::uint8_t>(v.percent)), v.decibels) << v.percent;
    EXPECT_EQ(decibelsToVolume(0), 100);
    EXPECT_EQ(decibelsToVolume(25), 100);
    EXPECT_EQ(decibelsToVolume(-10000), 0);
    EXPECT_EQ(decibelsToVolume(-600), 50);
    // Pitch acts as a percentage of 22050 Hz held between 70 and 130: 10 counts as 70 and gives
    // 15435, 255 counts as 130 and gives 28665.
    EXPECT_EQ(pitchToFrequency(100), 22050u);
    EXPECT_EQ(pitchToFrequency(10), 15435u);
    EXPECT_EQ(pitchToFrequency(255), 28665u);
    EXPECT_EQ(checkSampleRate(48000), -1);
    EXPECT_EQ(checkBitsPerSample(8), 8);
    EXPECT_EQ(checkChannels(3), -1);
}

// A sample held in memory for the test's lifetime.
class SoundBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device runs at the rate of the samples, so one rendered frame matches one sample
        // frame and the tests can compare them index by index.
        ASSERT_EQ(dsound::SoundDevice::createLoopback(&device, 22050), dsound::DS_OK);
        soundSettings = SoundSettings{};
    }

    std::unique_ptr<SampleSource> pcm(const std::vector<std::int16_t>& samples)
    {
        // The source below receives a bare pointer to these bytes, so the fixture keeps them until
        // the test is over.
        data.push_back(pcmBytes(samples));
        const SampleHeader header =
            makeHeader(1, "t", 22050, 16, 1, SampleHeader::Pcm, static_cast<std::uint32_t>(data.back().size()));
        return std::make_unique<CachedSampleSource>(header, reinterpret_cast<const std::uint8_t*>(data.back().data()),
                                                    nullptr);
    }

    std::unique_ptr<SoundBuffer> made(std::vector<std::int16_t> samples, bool is3D = false)
    {
        auto sound = std::make_unique<SoundBuffer>(device.get(), device->listener());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_EQ(sound->create(nullptr, pcm(samples), is3D, {}, {0, 0, 1}, {}, defaultCone, 100, 22050),
                  SoundBuffer::Done);
        return sound;
    }

    // Left channel; service() of every sound after each slice of a game frame unless stalled.
    std::vector<float> render(int frames, std::vector<SoundBuffer*> serviced = {}, int slice = 368)
    {
        std::vector<float> left;
        std::vector<float> out(static_cast<std::size_t>(slice) * 2);
        for (int done = 0; done < frames; done += slice) {
            // The last slice may be shorter: 2000 frames make five slices of 368 and one of 160.
            const int n = std::min(slice, frames - done);
            device->render(out.data(), n);
            for (int i = 0; i < n; ++i)
                left.push_back(out[2 * static_cast<std::size_t>(i)]);
            for (SoundBuffer* s : serviced)
                s->service();
        }
        return left;
    }

    std::unique_ptr<dsound::SoundDevice> device;
    std::vector<std::string> data;
};

// Values run from 500 to 20499, so no frame is silent and the first can serve to measure the gain.
// Neighbours differ by at least 37, which makes a skipped or repeated frame stand out against the
// tolerance of the comparisons.
std::vector<std::int16_t> pattern(int frames)
{
    std::vector<std::int16_t> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(500 + (i * 37) % 20000);
    return s;
}

TEST_F(SoundBufferTest, ToneEndsAtItsLastByte)
{
    auto tone = made(std::vector<std::int16_t>(500, 12000));
    EXPECT_FALSE(tone->isStreaming());
    ASSERT_EQ(tone->play(false), SoundBuffer::Done);
    auto out = render(2000);
    for (int i = 0; i < 500; ++i)
        ASSERT_NEAR(out[static_cast<std::size_t>(i)], out[0], 1e-6f) << i;
    for (int i = 500; i < 2000; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(i)], 0.0f) << i;
    EXPECT_EQ(tone->getStatus(), SoundBuffer::Stopped);
}

TEST_F(SoundBufferTest, OneSecondRingStreamsAcrossStallsAndEndsWithTheSample)
{
    const auto samples = pattern(3 * 22050 + 123);
    auto stream = made(samples);
    ASSERT_TRUE(stream->isStreaming());
    ASSERT_EQ(stream->play(false), SoundBuffer::Done);
    std::vector<float> out = render(22050, {stream.get()});
    // The stall is shorter than the one-second ring, so data written before it must carry the
    // sound through. With the next render the output is 99225 frames long against 66273 in the
    // sample, which leaves a tail to check for silence.
    const auto stall = render(11025);  // half a second without the game's frames
    out.insert(out.end(), stall.begin(), stall.end());
    const auto rest = render(3 * 22050, {stream.get()});
    out.insert(out.end(), rest.begin(), rest.end());
    // The device's gain is measured from the first frame, so the test does not depend on its
    // value.
    const float g = out[0] / (samples[0] / 32768.0f);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(out[i], g * samples[i] / 32768.0f, 1e-5f) << i;
    for (std::size_t i = samples.size(); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(stream->getStatus(), SoundBuffer::Stopped);
}

TEST_F(SoundBufferTest, APooledBufferPlaysASampleThatFillsItExactly)
{
    const int frames = 2205;
    dsound::WaveFormat format;
    format.channels = 1;
    format.samplesPerSec = 22050;
    format.bitsPerSample = 16;
    format.blockAlign = 2;
    format.avgBytesPerSec = 44100;
    dsound::BufferDesc desc;
    desc.flags = 0x100A0u;
    desc.bufferBytes = 2 * frames;
    desc.format = &format;
    std::unique_ptr<dsound::Buffer> pooled;
    ASSERT_EQ(device->createSoundBuffer(desc, &pooled), dsound::DS_OK);
    const auto samples = pattern(frames);
    SoundBuffer sound(device.get(), device->listener());
    ASSERT_EQ(sound.create(pooled.get(), pcm(samples), false, {}, {0, 0, 1}, {}, defaultCone, 100, 22050),
              SoundBuffer::Done);
    ASSERT_TRUE(sound.isStreaming());
    ASSERT_EQ(sound.play(false), SoundBuffer::Done);
    // The sample's 2205 frames end inside the sixth slice, and the service that can stop the ring
    // comes at frame 2208. Silence is therefore checked only from 2205 + 368 = 2573 onwards.
    const int slice = 368;
    const auto out = render(2 * frames, {&sound}, slice);
    const float g = out[0] / (samples[0] / 32768.0f);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(out[i], g * samples[i] / 32768.0f, 1e-5f) << i;
    // The countdown stops the ring at the first service after its end.
    for (std::size_t i = samples.size() + slice; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(sound.getStatus(), SoundBuffer::Stopped);
}

TEST_F(SoundBufferTest, LoopingStreamRestartsWithoutASeam)
{
    const auto samples = pattern(22050 + 777);
    auto stream = made(samples);
    ASSERT_TRUE(stream->isStreaming());
    ASSERT_EQ(stream->play(true), SoundBuffer::Done);
    // 66150 frames over a sample of 22827 cross the loop point twice, at 22827 and 45654.
    const auto out = render(3 * 22050, {stream.get()});
    const float g = out[0] / (samples[0] / 32768.0f);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], g * samples[i % samples.size()] / 32768.0f, 1e-5f) << i;
}

TEST_F(SoundBufferTest, PauseIsIdempotent)
{
    auto tone = made(std::vector<std::int16_t>(2000, 9000));
    EXPECT_EQ(tone->setPaused(true), SoundBuffer::Failed);  // stopped and not paused: nothing to do
    tone->play(true);
    render(100);
    EXPECT_EQ(tone->setPaused(true), SoundBuffer::Done);
    EXPECT_EQ(tone->setPaused(true), SoundBuffer::Done);
    EXPECT_EQ(tone->getStatus(), SoundBuffer::Paused);
    EXPECT_EQ(render(300)[200], 0.0f);
    EXPECT_EQ(tone->setPaused(false), SoundBuffer::Done);
    EXPECT_EQ(tone->getStatus(), SoundBuffer::Playing);
    EXPECT_NE(render(300)[200], 0.0f);
}

TEST_F(SoundBufferTest, ThreeDRatesStayAwayFromTheSourceRate)
{
    auto sound = made(std::vector<std::int16_t>(1000, 1), true);
    std::uint32_t rate = 0;
    // A 3D sound keeps its rate at least 50 Hz from the source's 22050: an equal rate moves up to
    // 22100, and 22010 moves down to 22000. With crackleOffset at 0 the requested rate is kept.
    sound->setFrequency(22050);
    sound->getFrequency(&rate);
    EXPECT_EQ(rate, 22100u);
    sound->setFrequency(22010);
    sound->getFrequency(&rate);
    EXPECT_EQ(rate, 22000u);
    soundSettings.crackleOffset = 0;
    sound->setFrequency(22050);
    sound->getFrequency(&rate);
    EXPECT_EQ(rate, 22050u);
    auto flat = made(std::vector<std::int16_t>(1000, 1));
    EXPECT_EQ(flat->setCone(10, 20, 50, 1, 5, 0), SoundBuffer::Not3D);
    Vector3 at;
    sound->setPosition(640, 64, -128, false, false, 1);
    sound->getPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 640.0f);
    EXPECT_FLOAT_EQ(at.z, -128.0f);
}

} // namespace
