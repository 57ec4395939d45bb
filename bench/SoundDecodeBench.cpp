// Decoding speed of the three sample codecs, as seconds of audio decoded per second of CPU
// (the "realtime" counter), over ten seconds of generated coded data each.

#include "audio/archives/AudioDecoder.h"
#include "audio/archives/CachedSampleSource.h"
#include "audio/archives/LpcDecoder.h"
#include "tools/SoundDataWriter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Seconds = 10;
constexpr int Rate = 22050;

// Ten seconds of 16-bit mono noise, 441,000 bytes, the same on each run because the seed is fixed.
std::string pcmData()
{
    std::mt19937 random(1);
    std::string data(static_cast<std::size_t>(Seconds * Rate * 2), '\0');
    for (char& c : data)
        c = static_cast<char>(random());
    return data;
}

// Each block is one parameter byte and 14 data bytes, which hold 28 four-bit codes. Ten seconds
// divide evenly into 220500 / 28 = 7875 blocks, or 118,125 bytes.
std::string adpcmData()
{
    std::mt19937 random(2);
    const int blocks = Seconds * Rate / 28;
    std::string data;
    for (int b = 0; b < blocks; ++b) {
        // The high nibble is held to 0 to 3 and the low one to 0 to 12; 3 and 12 give 0x3C.
        data.push_back(static_cast<char>((random() % 4) << 4 | random() % 13));
        for (int i = 0; i < 14; ++i)
            data.push_back(static_cast<char>(random()));
    }
    return data;
}

std::string lpcData()
{
    std::mt19937 random(3);
    sounddata::LsbBitWriter w;
    w.put(0, 1), w.put(0, 4), w.put(5, 4), w.put(20, 6);  // unvoiced frames: first index 32 and up
    // The division drops any part frame, so one more is added to cover the full sample count that
    // is written ahead of the bit stream.
    const int frames = Seconds * Rate / LpcDecoder::FrameSamples + 1;
    for (int f = 0; f < frames; ++f) {
        w.put(32 + random() % 32, 6);
        // The later indices stay near the middle of their fields: 28 to 35 out of 0 to 63 here,
        // then 14 to 17 out of 0 to 31.
        for (int j = 1; j < 4; ++j)
            w.put(28 + random() % 8, 6);
        for (int j = 4; j < 12; ++j)
            w.put(14 + random() % 4, 5);
        for (int s = 0; s < 4; ++s) {
            w.put(random() % 217, 8), w.put(random() % 12, 4), w.put(random() % 40, 6);
            for (int i = 0; i < 108; ++i) {
                // Three codes in four take a single 0 bit and the rest a 1 and a random bit, 1.25
                // bits on average.
                const unsigned code = random() % 4;
                if (code == 0)
                    w.put(1, 1), w.put(random() % 2, 1);
                else
                    w.put(0, 1);
            }
        }
    }
    return sounddata::u32Bytes(static_cast<std::uint32_t>(Seconds * Rate)) + w.bytes();
}

// Opens a new source and decoder in each iteration, so their set-up is part of the measured time.
// The source is given a pointer into data, which has to outlive the loop.
void decode(benchmark::State& state, const std::string& data, std::uint32_t encoding, std::uint32_t channels)
{
    const SampleHeader header = sounddata::makeHeader(1, "bench", Rate, 16, channels, encoding,
                                                      static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> out(11025);
    std::int64_t samples = 0;
    for (auto _ : state) {
        CachedSampleSource source(header, reinterpret_cast<const std::uint8_t*>(data.data()), nullptr);
        source.open();
        auto decoder = AudioDecoder::create(&source, 1000);
        std::uint32_t produced = 0;
        int result = AudioDecoder::More;
        while (result == AudioDecoder::More) {
            result = decoder->decode(out.data(), static_cast<std::uint32_t>(out.size()), &produced);
            // Turns bytes into 16-bit samples per channel. The total runs over all iterations and
            // includes what the last call of each one produced.
            samples += produced / 2 / channels;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // samples / Rate is seconds of audio, and kIsRate divides that by the elapsed time: 10 seconds
    // decoded in 0.02 read as 500.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(samples) / Rate, benchmark::Counter::kIsRate);
}

void BM_Pcm(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the data is generated only once.
    static const std::string data = pcmData();
    decode(state, data, SampleHeader::Pcm, 1);
}

void BM_Adpcm(benchmark::State& state)
{
    static const std::string data = adpcmData();
    decode(state, data, SampleHeader::Adpcm, 1);
}

void BM_Lpc(benchmark::State& state)
{
    static const std::string data = lpcData();
    decode(state, data, SampleHeader::Lpc, 1);
}

} // namespace

BENCHMARK(BM_Pcm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Adpcm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lpc)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
