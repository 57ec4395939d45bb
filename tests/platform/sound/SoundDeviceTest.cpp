/*
 * Checks sound buffers by rendering the mix into memory and comparing samples, with no real output
 * involved. The fixture opens a loopback device; a test fills a buffer through lock and unlock,
 * plays it and then calls render, which alone moves the play cursor. Results are therefore exact
 * to the frame and independent of the clock. Cursor positions and notifications count bytes, two
 * to a mono frame. The last test uses the default output instead and waits in real time.
 */
#include "platform/sound/Buffer.h"
#include "platform/sound/Listener.h"
#include "platform/sound/PropertySet.h"
#include "platform/sound/SoundDevice.h"
#include "platform/win/Sync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>
#include <vector>

namespace {

using namespace dsound;

// Used for both the device and the buffers, so one rendered frame corresponds to one buffer
// sample.
constexpr int Rate = 22050;

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SoundDevice::createLoopback(&device, Rate), DS_OK); }

    // Makes a 16-bit mono buffer of the given number of frames, two bytes each. The format is
    // static because the description only points to it.
    std::unique_ptr<Buffer> mono(std::uint32_t frames, std::uint32_t flags = DSBCAPS_CTRLVOLUME)
    {
        static const WaveFormat format{WAVE_FORMAT_PCM, 1, Rate, Rate * 2, 2, 16, 0};
        BufferDesc desc;
        desc.flags = flags;
        desc.bufferBytes = frames * 2;
        desc.format = &format;
        std::unique_ptr<Buffer> buffer;
        EXPECT_EQ(device->createSoundBuffer(desc, &buffer), DS_OK);
        return buffer;
    }

    // Copies samples in at a byte offset. A range running past the end comes back as two regions,
    // the second at the buffer's start; without a wrap the second pointer is null and is skipped.
    static void write(Buffer& buffer, std::uint32_t offset, const std::vector<std::int16_t>& samples)
    {
        void* a = nullptr;
        void* b = nullptr;
        std::uint32_t na = 0, nb = 0;
        ASSERT_EQ(buffer.lock(offset, static_cast<std::uint32_t>(samples.size() * 2), &a, &na, &b, &nb, 0), DS_OK);
        std::memcpy(a, samples.data(), na);
        if (b)
            std::memcpy(b, reinterpret_cast<const char*>(samples.data()) + na, nb);
        ASSERT_EQ(buffer.unlock(a, na, b, nb), DS_OK);
    }

    // The left channel of frames rendered frames.
    std::vector<float> render(int frames)
    {
        // The device writes interleaved stereo, so the left channel is every second value.
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        EXPECT_TRUE(device->render(out.data(), frames));
        std::vector<float> left(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            left[static_cast<std::size_t>(i)] = out[2 * static_cast<std::size_t>(i)];
        return left;
    }

    // The gain of a centred full-volume sample: the first rendered value over its input.
    float gainOf(const std::vector<float>& out, std::int16_t first) { return out[0] / (first / 32768.0f); }

    // A fixture member, so it outlives the buffers that tests hold as locals.
    std::unique_ptr<SoundDevice> device;
};

// Every sample differs from its neighbours, so a wrong position shows up as a wrong value. With
// 100 frames and step 50 it runs from 1000 to 5950.
std::vector<std::int16_t> ramp(int frames, int step)
{
    std::vector<std::int16_t> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(1000 + i * step);
    return s;
}

TEST_F(SoundDeviceTest, OneShotEndsAtItsLastByteAndRestartsFromTheBeginning)
{
    auto buffer = mono(1000);
    write(*buffer, 0, std::vector<std::int16_t>(1000, 10000));
    ASSERT_EQ(buffer->play(0, 0, 0), DS_OK);
    // The second pass starts from the play call at the end of the first. It gives the same 1000
    // frames only if the cursor went back to 0 when the sound ended.
    for (int pass = 0; pass < 2; ++pass) {
        auto out = render(3000);
        const float g = gainOf(out, 10000);
        EXPECT_GT(g, 0.5f);
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR(out[static_cast<std::size_t>(i)], out[0], 1e-6f) << i;
        for (int i = 1000; i < 3000; ++i)
            ASSERT_EQ(out[static_cast<std::size_t>(i)], 0.0f) << i;
        // Set to 99 so that the zeros below must have been written by the calls.
        std::uint32_t status = 99, cursor = 99;
        ASSERT_EQ(buffer->getStatus(&status), DS_OK);
        EXPECT_EQ(status, 0u);
        buffer->getCurrentPosition(&cursor, nullptr);
        EXPECT_EQ(cursor, 0u);
        ASSERT_EQ(buffer->play(0, 0, 0), DS_OK);
    }
}

TEST_F(SoundDeviceTest, LoopWrapsWithoutASeamAndStopKeepsTheCursor)
{
    const auto pattern = ramp(100, 50);
    auto buffer = mono(100);
    write(*buffer, 0, pattern);
    ASSERT_EQ(buffer->play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::uint32_t status = 0;
    buffer->getStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Twenty full loops of 100 frames and 30 more, which leaves the cursor at 30 frames, or 60
    // bytes.
    auto out = render(2030);
    const float g = gainOf(out, pattern[0]);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], g * pattern[i % 100] / 32768.0f, 1e-5f) << i;
    ASSERT_EQ(buffer->stop(), DS_OK);
    std::uint32_t cursor = 0;
    buffer->getCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(cursor, 2 * (2030 % 100));
    EXPECT_EQ(render(64)[10], 0.0f);
    // Playing again does not rewind after a stop: the first sample is pattern[30], 1000 + 30 * 50
    // = 2500.
    ASSERT_EQ(buffer->play(0, 0, DSBPLAY_LOOPING), DS_OK);
    out = render(10);
    EXPECT_NEAR(out[0], g * pattern[30] / 32768.0f, 1e-5f);
}

TEST_F(SoundDeviceTest, LockGivesTwoRegionsOnWrapAndVolumeIsInHundredthsOfADecibel)
{
    auto buffer = mono(100);
    void* a = nullptr;
    void* b = nullptr;
    std::uint32_t na = 0, nb = 0;
    // The buffer is 200 bytes long, so 8 bytes from 196 split into 4 at the end and 4 at the
    // start. Offset 200 is already outside and is refused.
    ASSERT_EQ(buffer->lock(196, 8, &a, &na, &b, &nb, 0), DS_OK);
    EXPECT_EQ(na, 4u);
    EXPECT_EQ(nb, 4u);
    EXPECT_NE(b, nullptr);
    std::memset(a, 0x11, na);
    std::memset(b, 0x22, nb);
    ASSERT_EQ(buffer->unlock(a, na, b, nb), DS_OK);
    EXPECT_EQ(buffer->lock(200, 2, &a, &na, &b, &nb, 0), DSERR_INVALIDPARAM);
    // Volume only attenuates: 0 is full and anything above it is invalid.
    EXPECT_EQ(buffer->setVolume(1), DSERR_INVALIDPARAM);

    write(*buffer, 0, std::vector<std::int16_t>(100, 8000));
    buffer->play(0, 0, DSBPLAY_LOOPING);
    const float full = render(20)[5];
    ASSERT_EQ(buffer->setVolume(-600), DS_OK);
    render(200);  // let a gain change settle
    // -600 is -6 dB, and 10 to the power -6 / 20 is about 0.501 of the full level.
    EXPECT_NEAR(render(20)[5] / full, std::pow(10.0f, -0.3f), 1e-3f);
    buffer->setVolume(DSBVOLUME_MIN);
    render(200);
    EXPECT_EQ(render(20)[5], 0.0f);
}

TEST_F(SoundDeviceTest, NotificationsFireAsTheCursorPassesThem)
{
    auto buffer = mono(1000, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY);
    PositionNotify positions[4];
    // Marks at bytes 0, 500, 1000 and 1500 of a 2000-byte buffer. The events start unsignalled and
    // reset themselves when a wait succeeds.
    for (int i = 0; i < 4; ++i)
        positions[i] = {static_cast<std::uint32_t>(i * 500), win::createEvent(win::FALSE, win::FALSE, nullptr)};
    ASSERT_EQ(buffer->setNotificationPositions(4, positions), DS_OK);
    buffer->play(0, 0, DSBPLAY_LOOPING);
    render(600);  // 1200 bytes: past 500 and 1000
    EXPECT_EQ(win::waitForSingleObject(positions[1].event, 0), win::WAIT_OBJECT_0);
    EXPECT_EQ(win::waitForSingleObject(positions[2].event, 0), win::WAIT_OBJECT_0);
    EXPECT_EQ(win::waitForSingleObject(positions[3].event, 0), win::WAIT_TIMEOUT);
    // The cursor goes from byte 1200 by 1000 to 2200, which wraps to 200.
    render(500);  // wraps past 1500 and 0
    EXPECT_EQ(win::waitForSingleObject(positions[3].event, 0), win::WAIT_OBJECT_0);
    EXPECT_EQ(win::waitForSingleObject(positions[0].event, 0), win::WAIT_OBJECT_0);
    for (auto& p : positions)
        win::closeHandle(p.event);
}

// At distance 20 with a maximum of 10 the buffer is silent, and at distance 2 it is heard.
// Deferred settings take effect only when the listener commits them.
TEST_F(SoundDeviceTest, ThreeDBuffersMuteBeyondMaxDistanceAndCarryTheReverb)
{
    auto buffer = mono(100, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE);
    write(*buffer, 0, std::vector<std::int16_t>(100, 8000));
    buffer->setMaxDistance(10.0f, DS3D_DEFERRED);
    buffer->setPosition({0.0f, 0.0f, 20.0f}, DS3D_DEFERRED);
    device->listener()->commitDeferredSettings();
    buffer->play(0, 0, DSBPLAY_LOOPING);
    render(200);
    EXPECT_EQ(render(20)[5], 0.0f);
    buffer->setPosition({0.0f, 0.0f, 2.0f}, DS3D_DEFERRED);
    render(200);
    EXPECT_EQ(render(20)[5], 0.0f);  // deferred until committed
    device->listener()->commitDeferredSettings();
    render(200);
    EXPECT_NE(render(20)[5], 0.0f);

    std::unique_ptr<PropertySet> properties;
    ASSERT_EQ(buffer->queryPropertySet(&properties), DS_OK);
    std::uint32_t support = 0;
    // Without reverb the property set still exists but reports the property as unsupported, and
    // the test ends there.
    if (!device->hasReverb()) {
        EXPECT_EQ(properties->querySupport(PropertySetId::ListenerReverb, 0, &support), DSERR_UNSUPPORTED);
        return;
    }
    ASSERT_EQ(properties->querySupport(PropertySetId::ListenerReverb, LISTENER_REVERB_ALL, &support), DS_OK);
    EXPECT_EQ(support, KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET);
    const ReverbProperties cave{8, 0.7f, 2.9f, 1.3f};
    ASSERT_EQ(properties->set(PropertySetId::ListenerReverb, LISTENER_REVERB_ALL, &cave, sizeof cave), DS_OK);
    ReverbProperties read;
    ASSERT_EQ(properties->get(PropertySetId::ListenerReverb, LISTENER_REVERB_ALL, &read, sizeof read, nullptr), DS_OK);
    EXPECT_EQ(read.environment, 8u);
    EXPECT_FLOAT_EQ(read.decayTime, 2.9f);
}

} // namespace

namespace {

// The default output (the null driver in tests) pumps its buffers from its own thread.
TEST(SoundDeviceOutputTest, OneShotPlaysToItsEndInRealTime)
{
    std::unique_ptr<SoundDevice> device;
    if (SoundDevice::create(&device) != DS_OK)
        GTEST_SKIP() << "no output device";
    static const WaveFormat format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    BufferDesc desc;
    desc.flags = DSBCAPS_CTRLVOLUME;
    // 2205 frames at 22050 a second.
    desc.bufferBytes = 2 * 2205;  // 0.1 s
    desc.format = &format;
    std::unique_ptr<Buffer> buffer;
    ASSERT_EQ(device->createSoundBuffer(desc, &buffer), DS_OK);
    ASSERT_EQ(buffer->play(0, 0, 0), DS_OK);
    // Starts as playing so that the loop is entered. The deadline bounds the wait, and a buffer
    // still playing by then fails the check below.
    std::uint32_t status = DSBSTATUS_PLAYING;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (status != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        buffer->getStatus(&status);
    }
    EXPECT_EQ(status, 0u);
}

} // namespace
