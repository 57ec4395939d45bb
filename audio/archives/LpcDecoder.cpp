/*
 * Decodes speech frame by frame: decodeFrame reads the coefficients and four subframes of
 * excitation, mixes each with earlier excitation, and has synthesize filter the result 12 samples
 * at a time. produce hands out frame samples in whatever amount is asked, and decode packs them
 * into the caller's buffer and keeps the surplus as leftover. The bit position, filter memory and
 * excitation history run on between frames, so frames must be decoded in order; reset returns to
 * the start by reading the stream header again.
 */
#include "audio/archives/LpcDecoder.h"

#include "audio/archives/SampleSource.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float upperHalf[32] = {
    0.0f,      0.051587f, 0.103175f, 0.154762f, 0.206349f, 0.257937f, 0.309524f, 0.361111f,
    0.412698f, 0.464286f, 0.515873f, 0.567460f, 0.619048f, 0.670635f, 0.698611f, 0.724405f,
    0.750198f, 0.775992f, 0.801786f, 0.827579f, 0.853373f, 0.879167f, 0.904960f, 0.930754f,
    0.951637f, 0.958085f, 0.964534f, 0.970982f, 0.977431f, 0.983879f, 0.990327f, 0.996776f,
};

constexpr std::uint32_t MagicBits = 0x4B400000u;  // 12582912.0f

// The nearest integer (ties to even) as the bit pattern of y + 12582912 in a float. y is first
// kept within the range the pattern can hold, so a huge value saturates with its own sign.
std::int32_t roundThroughFloat(double y)
{
    // Floats from 8388608 to 16777215 are spaced 1 apart, so the addition itself rounds, and the
    // clamp keeps the sum in that range. For 2.5 the sum 12582914.5 becomes 12582914, giving 2;
    // 3.5 gives 4.
    y = std::clamp(y, -4194304.0, 4194303.0);
    const float slot = static_cast<float>(y + 12582912.0);
    std::uint32_t bits;
    std::memcpy(&bits, &slot, sizeof bits);
    return static_cast<std::int32_t>(bits - MagicBits);
}

} // namespace

float LpcDecoder::coefficient(int index)
{
    if (index < 0 || index > 63)
        return 0.0f;
    if (index >= 32)
        return upperHalf[index - 32];
    // The lower half mirrors the upper with the sign turned: index 31 gives -0.051587 and index 1
    // gives -0.996776. Index 0 has no mirror, as it would read upperHalf[32].
    return index == 0 ? 0.0f : -upperHalf[32 - index];
}

LpcDecoder::LpcDecoder(SampleSource* source, int streamDuration) : AudioDecoder(source, streamDuration)
{
    reset();
}

void LpcDecoder::readStreamHeader()
{
    const std::uint8_t* data = source_->data();
    const std::uint32_t length = source_->dataLength();
    sampleCount_ = length >= 4 ? static_cast<std::uint32_t>(data[0]) | data[1] << 8 | data[2] << 16
                                     | static_cast<std::uint32_t>(data[3]) << 24
                               : 0;
    bits_ = length >= 4 ? LpcBitReader(data + 4, data + length) : LpcBitReader();
    halfRate_ = bits_.read(1) != 0;
    // Ranges from 17 to 32; decodeFrame takes a frame as voiced when its first coefficient index
    // is below it.
    threshold_ = 32 - bits_.read(4);
    const std::uint32_t sb = bits_.read(4);
    const std::uint32_t sr = bits_.read(6);
    const float ratio = static_cast<float>(1.04 + 0.001 * sr);
    // Gains form a geometric series: sb 1 and sr 10 give 16, 16.8, 17.64 and so on.
    scale_[0] = static_cast<float>(8 * (sb + 1));
    for (int i = 1; i < 64; ++i)
        scale_[i] = scale_[i - 1] * ratio;
    std::fill(std::begin(k_), std::end(k_), 0.0f);
    std::fill(std::begin(y_), std::end(y_), 0.0);
    std::fill(std::begin(exc_), std::end(exc_), 0.0f);
    // A header cut short leaves a count of 0, so the first produce answers -1.
    if (bits_.exhausted())
        sampleCount_ = 0;
}

bool LpcDecoder::reset()
{
    AudioDecoder::reset();
    leftover_.clear();
    readStreamHeader();
    leftInFrame_ = 0;
    produced_ = 0;
    chunkSize_ = -1;
    return true;
}

// Writes every step-th position of pulse, which must arrive zeroed because running out of bits
// returns early. Unvoiced positions take one bit for 0 or two for plus or minus 2; voiced ones use
// a run of ones whose meaning depends on context, which is 1 after a value of magnitude 2 or more.
void LpcDecoder::decodeExcitation(bool voiced, int step, float* pulse)
{
    int context = 0;
    for (int position = 0; position < SubframeSamples;) {
        if (!voiced) {
            pulse[position] = bits_.read(1) == 0 ? 0.0f : (bits_.read(1) ? 2.0f : -2.0f);
            position += step;
            continue;
        }
        // The longest run stops at this limit without a closing zero bit, and means a run of zeros
        // in both contexts.
        const int maxOnes = context == 0 ? 8 : 7;
        int ones = 0;
        while (ones < maxOnes && bits_.read(1) == 1 && !bits_.exhausted())
            ++ones;
        if (bits_.exhausted())
            return;
        float value = 0.0f;
        bool zeroRun = false;
        bool large = false;
        int nextContext = 1;
        if (context == 0) {
            if (ones == 0) {
                value = bits_.read(1) ? -1.0f : 0.0f;
                nextContext = 0;
            } else if (ones == 1) {
                value = 1.0f;
                nextContext = 0;
            } else if (ones <= 6) {
                value = static_cast<float>(ones);
            } else if (ones == 7) {
                large = true;
            } else {
                zeroRun = true;
            }
        } else {
            if (ones == 0) {
                value = bits_.read(1) ? 1.0f : 0.0f;
                if (value != 0.0f && bits_.read(1) == 0)
                    value = -value;
                nextContext = 0;
                pulse[position] = value;
                position += step;
                context = nextContext;
                continue;
            }
            if (ones <= 5)
                value = static_cast<float>(ones + 1);
            else if (ones == 6)
                large = true;
            else
                zeroRun = true;
        }
        if (zeroRun) {
            // Covers 7 to 70 coded positions, cut off at the subframe's end.
            int run = static_cast<int>(bits_.read(6)) + 7;
            for (; run > 0 && position < SubframeSamples; --run, position += step)
                pulse[position] = 0.0f;
            context = 0;
            continue;
        }
        if (large) {
            int count = 0;
            // Further ones extend the magnitude: 1, 1, 0 gives 9, and the sign bit follows.
            while (bits_.read(1) == 1 && !bits_.exhausted())
                ++count;
            value = static_cast<float>(7 + count);
        }
        // In context 0, runs of 0 or 1 already carry their sign. Elsewhere a 1 bit means positive:
        // 1, 1, 1, 0, 1 is +3 in context 0 and +4 in context 1.
        if ((context == 0 && ones >= 2) || context == 1) {
            if (bits_.read(1) == 0)
                value = -value;
        }
        pulse[position] = value;
        position += step;
        context = nextContext;
    }
}

bool LpcDecoder::decodeFrame()
{
    std::uint32_t index[Order];
    for (int j = 0; j < Order; ++j)
        index[j] = j < 4 ? bits_.read(6) : bits_.read(5) + 16;
    const bool voiced = index[0] < threshold_;
    float delta[Order];
    // A quarter of the way to the new coefficient, added before each of the first four blocks, so
    // k_ glides to its target over 48 samples and then holds for the other 32 blocks.
    for (int j = 0; j < Order; ++j)
        delta[j] = (coefficient(static_cast<int>(index[j])) - k_[j]) * 0.25f;

    for (int s = 0; s < 4; ++s) {
        const int lag = static_cast<int>(bits_.read(8));
        const float gp = static_cast<float>(bits_.read(4)) / 15.0f;
        float ge = scale_[bits_.read(6)];
        float pulse[SubframeSamples] = {};
        if (!halfRate_) {
            decodeExcitation(voiced, 1, pulse);
        } else {
            const int phase = static_cast<int>(bits_.read(1));
            const bool zeros = bits_.read(1) != 0;
            float half[SubframeSamples] = {};
            decodeExcitation(voiced, 2, half);
            for (int i = 0; i + phase < SubframeSamples; i += 2)
                pulse[i + phase] = half[i];
            if (!zeros) {
                const auto x = [&pulse](int t) { return t < 0 || t >= SubframeSamples ? 0.0f : pulse[t]; };
                // Fills the positions between the coded ones. It reads only at odd distances,
                // which are coded positions, so filling in place never feeds on its own results.
                for (int t = 1 - phase; t < SubframeSamples; t += 2)
                    pulse[t] = 0.59738597f * (x(t - 1) + x(t + 1)) - 0.11459156f * (x(t - 3) + x(t + 3))
                               + 0.01803268f * (x(t - 5) + x(t + 5));
                ge *= 0.5f;
            }
        }
        // The source lies 108 + lag samples behind the subframe, so its 108 samples are already
        // written even at lag 0. In subframe 0 a lag of 217 gives -1 and fails.
        const int from = 216 + SubframeSamples * s - lag;
        // Failing here, before any synthesis, leaves k_, y_ and frame_ as the previous frame set
        // them.
        if (from < 0 || bits_.exhausted())
            return false;
        for (int i = 0; i < SubframeSamples; ++i)
            exc_[HistorySamples + SubframeSamples * s + i] = gp * exc_[from + i] + ge * pulse[i];
    }
    // Keeps the frame's last 324 samples as history. The copy ends below index 324, so the frame
    // is still intact for the loop that follows.
    std::memmove(exc_, exc_ + FrameSamples, HistorySamples * sizeof(float));

    for (int block = 0; block < FrameSamples / Order; ++block) {
        if (block < 4)
            for (int j = 0; j < Order; ++j)
                k_[j] += delta[j];
        synthesize(k_, exc_ + HistorySamples + block * Order, frame_ + block * Order);
    }
    return true;
}

void LpcDecoder::synthesize(const float* k, const float* excitation, std::int32_t* out)
{
    // Step-up recursion: alpha_i = k_(i-1), alpha_m += k_(i-1) * alpha_(i-m); a = -alpha.
    double alpha[Order + 1] = {};
    for (int i = 1; i <= Order; ++i) {
        // Each step needs the previous alphas unchanged, hence the second array: k of 0.5 then 0.2
        // gives alpha_1 = 0.5 + 0.2 * 0.5 = 0.6 and alpha_2 = 0.2.
        double next[Order + 1];
        std::copy(std::begin(alpha), std::end(alpha), next);
        next[i] = k[i - 1];
        for (int m = 1; m < i; ++m)
            next[m] = alpha[m] + k[i - 1] * alpha[i - m];
        std::copy(std::begin(next), std::end(next), alpha);
    }
    for (int n = 0; n < Order; ++n) {
        double y = excitation[n];
        for (int m = 1; m <= Order; ++m)
            y -= alpha[m] * y_[m - 1];
        std::memmove(y_ + 1, y_, (Order - 1) * sizeof(double));
        // The filter memory keeps the value before clipping to 16 bits, so clipped output does not
        // alter later samples.
        y_[0] = static_cast<float>(y);
        out[n] = std::clamp(roundThroughFloat(y), -32768, 32767);
    }
}

int LpcDecoder::produce(int n, std::int16_t* out)
{
    if (produced_ >= sampleCount_)
        return -1;
    const int real = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(n), sampleCount_ - produced_));
    int i = 0;
    while (i < real) {
        if (leftInFrame_ == 0) {
            if (!decodeFrame()) {
                sampleCount_ = produced_;  // bad data ends the stream here, without padding
                return i == 0 ? -1 : 2 * i;
            }
            leftInFrame_ = FrameSamples;
        }
        const int take = std::min(real - i, leftInFrame_);
        // With 32 samples left in the frame, copying starts at frame_[400].
        for (int t = 0; t < take; ++t)
            out[i + t] = static_cast<std::int16_t>(frame_[FrameSamples - leftInFrame_ + t]);
        leftInFrame_ -= take;
        produced_ += static_cast<std::uint32_t>(take);
        i += take;
    }
    std::fill(out + i, out + n, std::int16_t{0});
    return 2 * n;
}

int LpcDecoder::decode(std::uint8_t* destination, std::uint32_t length, std::uint32_t* produced)
{
    *produced = 0;
    // Leftovers alone can fill this request, so no new samples are decoded.
    if (leftoverCount_ > 0 && length < leftoverCount_) {
        *produced = takeLeftover(destination, length);
        return More;
    }
    std::uint32_t out = takeLeftover(destination, leftoverCount_);
    if (chunkSize_ < 0)
        chunkSize_ = static_cast<int>((length - out) / 2);

    std::vector<std::int16_t> made;
    bool ended = false;
    bool first = true;
    while (out + 2 * made.size() < length) {
        const std::uint32_t left = sampleCount_ > produced_ ? sampleCount_ - produced_ : 0;
        // The first batch of a call is the fixed chunk, cut to what the stream has left; later
        // ones are 128 samples. With 1000 left and a chunk of 2048, it makes 1000, and the next
        // batch gets -1 and ends the loop.
        const int n = first && chunkSize_ > 0 ? static_cast<int>(std::min<std::uint32_t>(chunkSize_, left)) : 128;
        first = false;
        const std::size_t at = made.size();
        made.resize(at + static_cast<std::size_t>(std::max(n, 1)));
        const int bytes = n == 0 ? -1 : produce(n, made.data() + at);
        if (bytes < 2 * n) {
            made.resize(at + static_cast<std::size_t>(std::max(bytes, 0) / 2));
            ended = true;
            break;
        }
    }
    const std::uint32_t madeBytes = static_cast<std::uint32_t>(2 * made.size());
    const std::uint32_t toDestination = std::min(madeBytes, length - out);
    if (toDestination > 0)
        std::memcpy(destination + out, made.data(), toDestination);
    out += toDestination;
    leftover_.assign(reinterpret_cast<const std::uint8_t*>(made.data()) + toDestination,
                     reinterpret_cast<const std::uint8_t*>(made.data()) + madeBytes);
    leftoverCount_ = static_cast<std::uint32_t>(leftover_.size());
    *produced = out;
    // A buffer filled exactly at the end of the data still answers More; the next call finds no
    // samples and answers Nothing.
    if (ended && out < length)
        return out > 0 ? Ended : Nothing;
    return More;
}

// The size is rounded down to an even number so the buffer holds whole 16-bit samples.
void LpcDecoder::bufferInfo(bool queryOnly, std::uint32_t* size, bool* streaming)
{
    if (queryOnly) {
        *size = 0;
        return;
    }
    *size = streamBytes() & ~1u;
    *streaming = true;
}
