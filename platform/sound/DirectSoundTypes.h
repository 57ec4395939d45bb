/*
 * Plain constants and small records with usable defaults; the only function is the test for failed
 * results. Callers fill a record and hand it to the device, a buffer, the listener or a property
 * set, which answer with a result code. Flags are single bits to be joined with |, while levels,
 * speaker setups and apply modes are plain numbers.
 */
#pragma once
// The values the game's sound code exchanges with its sound platform: result codes, buffer
// flags, wave formats, 3D modes and the reverb property sets, under our own names.

#include "platform/win/WinTypes.h"

#include <cstdint>

namespace dsound {

using HRESULT = std::int32_t;

constexpr HRESULT DS_OK = 0;
// The failure codes have their top bit set, so the cast makes them negative: 0x80004005 becomes
// -2147467259. failed relies on that sign.
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);

inline bool failed(HRESULT result) { return result < 0; }

// Buffer description flags.
constexpr std::uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr std::uint32_t DSBCAPS_CTRL3D = 0x00000010;
constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x00000040;
constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr std::uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr std::uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr std::uint32_t DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;

// Status bits and play flags.
constexpr std::uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr std::uint32_t DSBSTATUS_BUFFERLOST = 0x2;
constexpr std::uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr std::uint32_t DSBPLAY_LOOPING = 0x1;

// Lock flags.
constexpr std::uint32_t DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr std::uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

constexpr std::uint32_t DSSCL_NORMAL = 1;
constexpr std::uint32_t DSSCL_PRIORITY = 2;
constexpr std::uint32_t DSSCL_EXCLUSIVE = 3;

constexpr std::uint32_t DSSPEAKER_STEREO = 4;
constexpr std::uint32_t DSSPEAKER_SURROUND = 5;

constexpr std::uint32_t DS3D_IMMEDIATE = 0;
constexpr std::uint32_t DS3D_DEFERRED = 1;

// In hundredths of a decibel: -10000 is -100 dB, an amplitude of 0.00001, and 0 leaves the sound
// unchanged.
constexpr std::int32_t DSBVOLUME_MIN = -10000;
constexpr std::int32_t DSBVOLUME_MAX = 0;

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

struct WaveFormat {
    std::uint16_t formatTag = WAVE_FORMAT_PCM;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    // Bytes of one frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4. A secondary buffer
    // is refused when this disagrees with channels and bitsPerSample.
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};

struct BufferDesc {
    std::uint32_t flags = 0;
    std::uint32_t bufferBytes = 0;
    // Null is refused for a secondary buffer.
    const WaveFormat* format = nullptr;
};

struct BufferCaps {
    std::uint32_t flags = 0;
    std::uint32_t bufferBytes = 0;
};

struct Vector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    friend bool operator==(const Vector&, const Vector&) = default;
};

struct ListenerParameters {
    Vector position;
    Vector velocity;
    Vector front{0.0f, 0.0f, 1.0f};
    Vector top{0.0f, 1.0f, 0.0f};
    // Metres in one unit of distance. It must stay above 0 because the speed of sound is divided
    // by it.
    float distanceFactor = 1.0f;
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
};

struct PositionNotify {
    std::uint32_t offset = 0;
    win::HANDLE event = nullptr;
};

// The reverb property sets.
enum class PropertySetId { ListenerReverb, BufferReverb };
constexpr std::uint32_t KSPROPERTY_SUPPORT_GET = 1;
constexpr std::uint32_t KSPROPERTY_SUPPORT_SET = 2;
constexpr std::uint32_t LISTENER_REVERB_ALL = 0;  // the 16-byte record below
constexpr std::uint32_t BUFFER_REVERB_MIX = 1;    // one float, -1 follows distance

// Callers pass this record as raw bytes, so the order and size of its four 4-byte fields are part
// of the interface.
struct ReverbProperties {
    std::uint32_t environment = 0;  // 0 to 25
    float volume = 0.5f;            // 0 to 1
    float decayTime = 1.49f;        // seconds
    float damping = 0.5f;           // 0 to 2
};

} // namespace dsound
