/*
 * Builds the sample world's sound archives from a JSON description, with the sounds themselves
 * computed instead of recorded. write() parses the text and has sampleOf() synthesize each sample,
 * encode it as PCM, ADPCM or LPC and put a header before it. The finished entries collect in maps
 * keyed by entry number, together with the category, template, association and environment
 * records. The archives are written after all entries have been built, so an error in the JSON
 * leaves the existing files as they were. Both encoders work from what the decoder will
 * reconstruct: ADPCM predicts from decoded samples, LPC filters with quantised coefficients.
 */
#include "tools/SampleSounds.h"

#include "audio/archives/AdpcmDecoder.h"
#include "audio/archives/LpcDecoder.h"
#include "audio/archives/SampleHeader.h"
#include "core/FlexFile.h"
#include "platform/win/FileIo.h"
#include "tools/SoundDataWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>

namespace samplesounds {

namespace {

using Json = nlohmann::json;
constexpr double Rate = 22050.0;
constexpr double Pi = 3.14159265358979323846;

// Full scale is 1.0, which becomes 32767. Louder sums, such as a melody note with its overtone at
// high volume, saturate instead of wrapping round to the opposite sign.
std::int16_t clip(double v)
{
    return static_cast<std::int16_t>(std::clamp(std::lround(v * 32767.0), -32768L, 32767L));
}

// The nibbles and their decoding for one block with the given filter and range, carrying the
// predictor from s1 and s2; answers the squared error.
double tryBlock(const std::int16_t* in, int filter, int range, std::int32_t s1, std::int32_t s2, std::uint8_t* nibbles,
                std::int32_t* outS1, std::int32_t* outS2)
{
    // Predictor weights in 256ths for the last and the second last decoded sample: filter 1
    // predicts 240/256 of the last one, filter 0 predicts nothing. The sums below stay in 256ths
    // until the rounding shift by 8.
    static const std::int32_t c1[4] = {0, 240, 460, 392};
    static const std::int32_t c2[4] = {0, 0, -208, -220};
    double error = 0;
    for (int i = 0; i < 28; ++i) {
        const std::int32_t predicted = c1[filter] * s1 + c2[filter] * s2;
        // The nibble whose step lands nearest the sample, and its neighbours (the clamp may differ).
        const double step = std::ldexp(1.0, 20 - range);
        // Solves the decoder's formula for the nibble. For sample 1000 with no prediction and
        // range 2, the step is 262144, the quotient 0.98 and the guess 1, which decodes to 1024.
        const int guess = static_cast<int>(std::lround((256.0 * in[i] - predicted - 128) / step));
        double best = 1e300;
        int bestNibble = 0;
        std::int32_t bestValue = 0;
        for (int candidate = std::max(guess - 1, -8); candidate <= std::min(guess + 1, 7); ++candidate) {
            const int nibble = candidate & 0xF;
            // Same integer arithmetic as decoding. Moving the nibble to the top of the word lets
            // the right shift extend its sign: 0xF at range 12 becomes -256, one sample unit down.
            // A lower range means a coarser step, 4096 sample units at range 0.
            const std::int32_t t = static_cast<std::int32_t>(static_cast<std::uint32_t>(nibble) << 28) >> (range + 8);
            const std::int32_t s = std::clamp((t + predicted + 128) >> 8, -32768, 32767);
            const double d = static_cast<double>(s - in[i]);
            if (d * d < best) {
                best = d * d;
                bestNibble = nibble;
                bestValue = s;
            }
        }
        // No candidate was tried because the guess lies more than one beyond the nibble's limits.
        // The nearest extreme is taken: bit pattern 8 is -8, and 7 is the largest positive value.
        if (best == 1e300) {
            const int nibble = guess < -8 ? 8 : 7;
            const std::int32_t t = static_cast<std::int32_t>(static_cast<std::uint32_t>(nibble) << 28) >> (range + 8);
            bestNibble = nibble;
            bestValue = std::clamp((t + predicted + 128) >> 8, -32768, 32767);
            best = static_cast<double>(bestValue - in[i]) * (bestValue - in[i]);
        }
        nibbles[i] = static_cast<std::uint8_t>(bestNibble);
        error += best;
        // The predictor advances with the decoded value, not the input. The decoder has nothing
        // else to predict from, and using the input here would let the two drift apart.
        s2 = s1;
        s1 = bestValue;
    }
    *outS1 = s1;
    *outS2 = s2;
    return error;
}

// Replaces the archive at path. Entries keep their map key as index, and a write that stores fewer
// bytes than asked counts as a failure.
bool writeArchive(const std::string& path, const std::map<int, std::string>& entries, std::string& error)
{
    std::remove(path.c_str());
    // The map is sorted, so its last key sets the size: entries 3 and 10 make an archive of 11,
    // with the numbers between left unwritten. An empty map still gives an archive of one entry.
    const int count = entries.empty() ? 1 : entries.rbegin()->first + 1;
    FlexFile archive;
    if (!archive.open(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, count, 1)) {
        error = "cannot write " + path;
        return false;
    }
    for (const auto& [index, bytes] : entries)
        if (archive.writeEntry(index, bytes.data(), static_cast<std::int32_t>(bytes.size()), AllocAtEnd)
            != static_cast<std::int32_t>(bytes.size())) {
            error = "cannot write " + path;
            return false;
        }
    archive.close();
    return true;
}

// Turns one JSON sample description into a complete archive entry. Each property left out falls
// back to a default, so an empty description is a 440 Hz tone of one second at half volume, stored
// as PCM.
std::string sampleOf(const Json& s, std::uint32_t id)
{
    std::vector<double> notes;
    if (s.contains("notes"))
        for (const auto& n : s["notes"])
            notes.push_back(n.get<double>());
    // The seed comes from the sample's number, so noise differs between samples but repeats from
    // one run to the next.
    const auto pcm = synthesize(s.value("kind", "tone"), s.value("frequency", 440.0), s.value("seconds", 1.0),
                                s.value("volume", 0.5), notes, s.value("noteSeconds", 0.5), id * 7919u + 1);
    const int encoding = s.value("encoding", 0);
    // Encoding comes before the header because the header holds the size of the encoded bytes, not
    // of the PCM.
    const std::string data = encoding == 2 ? encodeLpc(pcm) : encoding == 1 ? encodeAdpcm(pcm) : sounddata::pcmBytes(pcm);
    return sounddata::sampleEntry(sounddata::makeHeader(id, s.value("name", "").c_str(), 22050, 16, 1,
                                                        static_cast<std::uint32_t>(encoding),
                                                        static_cast<std::uint32_t>(data.size())),
                                  data);
}

} // namespace

// Computes 16-bit mono samples at 22050 per second. A melody takes its length from its notes and
// ignores frequency and seconds; the other kinds ignore the notes. Noise kinds draw one random
// number per sample, so the seed settles the whole sound.
std::vector<std::int16_t> synthesize(const std::string& kind, double frequency, double seconds, double volume,
                                     const std::vector<double>& notes, double noteSeconds, std::uint32_t seed)
{
    const std::size_t n = static_cast<std::size_t>(std::max(0.0, seconds) * Rate);
    std::vector<std::int16_t> out;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    double low = 0, band = 0;
    if (kind == "melody") {
        // Four notes of 0.5 seconds give 4 x 11025 samples, two seconds in all.
        const std::size_t per = static_cast<std::size_t>(noteSeconds * Rate);
        for (double f : notes)
            for (std::size_t i = 0; i < per; ++i) {
                const double t = i / Rate;
                // Each note rises over 400 samples and falls over its last 800, about 18 and 36
                // ms. Without this the jump between notes would click.
                const double envelope = std::min(1.0, i / 400.0) * std::min(1.0, (per - i) / 800.0);
                out.push_back(clip(volume * envelope * (std::sin(2 * Pi * f * t) + 0.3 * std::sin(4 * Pi * f * t))));
            }
        return out;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double t = i / Rate;
        double v = 0;
        if (kind == "tone") {
            // Fades over 300 samples at both ends. A tone shorter than 600 samples never reaches
            // full level: with 400 samples the peak factor is 200/300.
            const double fade = std::min(1.0, std::min(i, n - i) / 300.0);
            v = fade * std::sin(2 * Pi * frequency * t);
        } else if (kind == "step") {
            // A noise burst that has dropped to about 6 percent after a tenth of a second.
            v = noise(random) * std::exp(-t * 28.0);
        } else if (kind == "wind") {
            // A running average of the noise, carried from sample to sample, keeps the low rumble.
            // Averaging also makes it much quieter, hence the factor 6. The slow sine moves the
            // level between 0.2 and 1.
            low += 0.02 * (noise(random) - low);
            v = low * 6.0 * (0.6 + 0.4 * std::sin(2 * Pi * 0.3 * t));
        } else if (kind == "water") {
            // The same averaging with a ten times larger share of new noise, so more of the high
            // frequencies remain. This swell goes all the way down to silence.
            band += 0.2 * (noise(random) - band);
            v = band * 2.0 * (0.5 + 0.5 * std::sin(2 * Pi * 0.8 * t));
        } else if (kind == "voice") {
            // A pulse train through a resonance, in syllables.
            const double syllable = 0.5 + 0.5 * std::sin(2 * Pi * 3.0 * t);
            // Position within the pitch period, 0 to 1. The pulse is high for a tenth of it and
            // -0.11 for the rest, which averages to almost zero and so adds no constant offset.
            const double phase = std::fmod(t * frequency, 1.0);
            v = syllable * (phase < 0.1 ? 1.0 : -0.11) * 0.8 + 0.2 * syllable * std::sin(2 * Pi * 700 * t);
        }
        // A kind that matches no branch leaves v at 0 and gives silence of the requested length.
        out.push_back(clip(volume * v));
    }
    return out;
}

// Packs each 28 samples into 15 bytes: one byte for filter and range, then 14 bytes of nibbles.
// The choice is made block by block, by trying all 52 pairs of filter and range from the same
// predictor state.
std::string encodeAdpcm(const std::vector<std::int16_t>& samples)
{
    std::vector<std::int16_t> padded(samples);
    // Rounds up to whole blocks with silence, so 30 samples become 56. Empty input stays empty and
    // gives no bytes.
    padded.resize((padded.size() + 27) / 28 * 28, 0);
    std::string out;
    std::int32_t s1 = 0, s2 = 0;
    for (std::size_t at = 0; at < padded.size(); at += 28) {
        double best = 1e300;
        int bestFilter = 0, bestRange = 0;
        std::uint8_t bestNibbles[28] = {};
        std::int32_t bestS1 = 0, bestS2 = 0;
        for (int filter = 0; filter < 4; ++filter)
            for (int range = 0; range <= 12; ++range) {
                std::uint8_t nibbles[28];
                std::int32_t n1 = 0, n2 = 0;
                const double e = tryBlock(padded.data() + at, filter, range, s1, s2, nibbles, &n1, &n2);
                // On equal error the earlier pair stays, so a silent block after silence gets
                // filter 0 and range 0.
                if (e < best) {
                    best = e;
                    bestFilter = filter;
                    bestRange = range;
                    std::copy(nibbles, nibbles + 28, bestNibbles);
                    bestS1 = n1;
                    bestS2 = n2;
                }
            }
        // Filter in the high half, range in the low: filter 2 with range 9 is 0x29. In the nibble
        // bytes the earlier sample takes the high half.
        out.push_back(static_cast<char>(bestFilter << 4 | bestRange));
        for (int i = 0; i < 28; i += 2)
            out.push_back(static_cast<char>(bestNibbles[i] << 4 | bestNibbles[i + 1]));
        // The next block starts from the state the winning attempt ended with, not from that of
        // the last one tried.
        s1 = bestS1;
        s2 = bestS2;
    }
    return out;
}

namespace {

// The table index nearest k among first..last.
int nearestIndex(double k, int first, int last)
{
    // Compares with each entry in the range, so the table need not be sorted; on a tie the lower
    // index stays.
    int best = first;
    for (int i = first; i <= last; ++i)
        if (std::abs(LpcDecoder::coefficient(i) - k) < std::abs(LpcDecoder::coefficient(best) - k))
            best = i;
    return best;
}

// Reflection coefficients in the codec's convention (synthesis y = e - sum alpha_m y(n - m), with
// alpha from the step-up of k) for one frame.
std::vector<double> reflection(const std::int16_t* x, int n)
{
    constexpr int Order = LpcDecoder::Order;
    std::vector<double> r(Order + 1, 0.0);
    // Autocorrelation of the frame under a Hamming window, which tapers the edges so that cutting
    // the signal into frames distorts the spectrum less.
    for (int lag = 0; lag <= Order; ++lag)
        for (int i = lag; i < n; ++i) {
            const double w1 = 0.54 - 0.46 * std::cos(2 * Pi * i / (n - 1));
            const double w2 = 0.54 - 0.46 * std::cos(2 * Pi * (i - lag) / (n - 1));
            r[lag] += w1 * x[i] * w2 * x[i - lag];
        }
    std::vector<double> k(Order, 0.0);
    // A silent frame has no energy to divide by; zero coefficients stand for no prediction.
    if (r[0] <= 0)
        return k;
    // Raising the energy slightly keeps the remaining error above zero for signals that are almost
    // perfectly predictable, such as a pure tone.
    r[0] *= 1.0001;
    // Levinson-Durbin on alpha directly: the prediction error e = x + sum alpha_m x(n - m).
    std::vector<double> alpha(Order + 1, 0.0);
    double error = r[0];
    for (int i = 1; i <= Order; ++i) {
        double acc = r[i];
        for (int m = 1; m < i; ++m)
            acc += alpha[m] * r[i - m];
        const double ki = -acc / error;
        // The update reads alpha from both ends at once, so it has to write to a copy.
        std::vector<double> next(alpha);
        next[i] = ki;
        for (int m = 1; m < i; ++m)
            next[m] = alpha[m] + ki * alpha[i - m];
        alpha = next;
        error *= 1 - ki * ki;
        // The limit applies to the returned coefficient alone; the recursion goes on with the
        // exact value. With r[1] at 0.9 of r[0], the first coefficient is about -0.9.
        k[static_cast<std::size_t>(i - 1)] = std::clamp(ki, -0.99, 0.99);
    }
    return k;
}

// Pulses in reading order: unvoiced 0, +-2; voiced with the two-context prefix code.
void putPulses(sounddata::LsbBitWriter& w, bool voiced, const int* pulses, int count)
{
    // Context 1 means the previous pulse was +-2. It starts at 0 on each call, so each subframe's
    // code can be read without the pulses before it.
    int context = 0;
    for (int i = 0; i < count; ++i) {
        const int v = pulses[i];
        const int sign = v > 0 ? 1 : 0;
        // Magnitude is not written here: the caller passes only 0 or +-2 for unvoiced frames, so
        // one bit for the sign is enough.
        if (!voiced) {
            if (v == 0)
                w.put(0, 1);
            else
                w.put(1, 1), w.put(static_cast<std::uint32_t>(sign), 1);
            continue;
        }
        const int magnitude = std::abs(v);
        // Bits in the order written, s being 1 for positive: 00 is 0, 01 is -1, 10 is +1, 110s is
        // +-2 and changes to context 1.
        if (context == 0) {
            if (magnitude == 0)
                w.put(0, 1), w.put(0, 1);
            else if (v == -1)
                w.put(0, 1), w.put(1, 1);
            else if (v == 1)
                w.put(1, 1), w.put(0, 1);
            else
                w.put(1, 1), w.put(1, 1), w.put(0, 1), w.put(static_cast<std::uint32_t>(sign), 1), context = 1;
        } else {
            // After a +-2 the codes are 00 for 0, 01s for +-1 and 10s for another +-2, which alone
            // keeps the context. The pulses 0, 2, 2, -1, 0 become 00 1101 101 010 00.
            if (magnitude == 0)
                w.put(0, 1), w.put(0, 1), context = 0;
            else if (magnitude == 1)
                w.put(0, 1), w.put(1, 1), w.put(static_cast<std::uint32_t>(sign), 1), context = 0;
            else
                w.put(1, 1), w.put(0, 1), w.put(static_cast<std::uint32_t>(sign), 1);
        }
    }
}

} // namespace

// Writes the sample count, 15 bits of stream settings, then for each frame the coefficient indices
// and four subframes of scale index and pulses. Field order and widths are the format: the bits
// carry no markers, so one changed width shifts all that follows.
std::string encodeLpc(const std::vector<std::int16_t>& samples)
{
    constexpr int Frame = LpcDecoder::FrameSamples;
    constexpr int Sub = LpcDecoder::SubframeSamples;
    constexpr int Order = LpcDecoder::Order;
    std::vector<std::int16_t> padded(samples);
    padded.resize((padded.size() + Frame - 1) / Frame * Frame, 0);
    sounddata::LsbBitWriter w;
    const int tv = 15;  // voiced when the first index is below 17
    const int sb = 3;   // scale[0] = 32
    const int sr = 20;  // ratio 1.06
    w.put(0, 1), w.put(tv, 4), w.put(sb, 4), w.put(sr, 6);
    std::vector<double> scale(64);
    scale[0] = 8.0 * (sb + 1);
    // Each scale is 1.06 times the one before, from 32 up to about 1257 at index 63. The table
    // follows from the settings just written, so sb and sr must agree with both.
    for (int i = 1; i < 64; ++i)
        scale[static_cast<std::size_t>(i)] = scale[static_cast<std::size_t>(i - 1)] * (1.04 + 0.001 * sr);
    // The last samples of the previous frame, newest first, for the filter to reach back to at the
    // start of a frame; silence before the first one.
    std::vector<double> history(Order, 0.0);
    for (std::size_t at = 0; at < padded.size(); at += Frame) {
        const std::int16_t* x = padded.data() + at;
        const std::vector<double> k = reflection(x, Frame);
        int index[Order];
        double quantised[Order];
        for (int j = 0; j < Order; ++j) {
            // The first four coefficients may use the whole table and take 6 bits. The others are
            // held to the middle entries 16 to 47 and stored less 16, which fits 5 bits.
            index[j] = j < 4 ? nearestIndex(k[static_cast<std::size_t>(j)], 0, 63)
                             : nearestIndex(k[static_cast<std::size_t>(j)], 16, 47);
            quantised[j] = LpcDecoder::coefficient(index[j]);
            w.put(static_cast<std::uint32_t>(j < 4 ? index[j] : index[j] - 16), j < 4 ? 6 : 5);
        }
        const bool voiced = index[0] < 32 - tv;
        double alpha[Order + 1] = {};
        // Builds the filter from the quantised coefficients, so the residual suits the filter the
        // decoder will have. With two coefficients, alpha[1] is k1 + k2 * k1 and alpha[2] is k2.
        for (int i = 1; i <= Order; ++i) {
            double next[Order + 1];
            std::copy(alpha, alpha + Order + 1, next);
            next[i] = quantised[i - 1];
            for (int m = 1; m < i; ++m)
                next[m] = alpha[m] + quantised[i - 1] * alpha[i - m];
            std::copy(next, next + Order + 1, alpha);
        }
        for (int s = 0; s < 4; ++s) {
            double residual[Sub];
            double energy = 0;
            for (int i = 0; i < Sub; ++i) {
                const int n = s * Sub + i;
                double e = x[n];
                // Reaching back before sample 0 of the frame goes to the history: for n = 0 and m
                // = 1 that is history[0], the newest sample.
                for (int m = 1; m <= Order; ++m)
                    e += alpha[m] * (n - m >= 0 ? x[n - m] : history[static_cast<std::size_t>(m - n - 1)]);
                residual[i] = e;
                energy += e * e;
            }
            const double rms = std::sqrt(energy / Sub);
            // Finds the smallest scale whose largest pulse, 2, covers 1.2 times the residual's
            // rms. An rms of 100 needs a scale of at least 60, which is index 11 at about 60.7.
            // Louder residuals stop at index 63.
            int e = 0;
            while (e < 63 && 2 * scale[static_cast<std::size_t>(e)] < rms * 1.2)
                ++e;
            const double gain = scale[static_cast<std::size_t>(e)];
            int pulses[Sub];
            for (int i = 0; i < Sub; ++i) {
                const double r = residual[i] / gain;
                // Voiced frames round to the nearest of -2 to 2. Unvoiced ones have no +-1, so
                // anything above one scale step becomes +-2 and the rest 0. A residual of 70 at
                // scale 60.7 gives 1 when voiced and 2 when not.
                pulses[i] = voiced ? static_cast<int>(std::clamp(std::lround(r), -2L, 2L))
                                   : (std::abs(r) > 1.0 ? (r > 0 ? 2 : -2) : 0);
            }
            w.put(0, 8), w.put(0, 4), w.put(static_cast<std::uint32_t>(e), 6);
            putPulses(w, voiced, pulses, Sub);
        }
        // Done after the four subframes, since they still need the previous frame's samples.
        for (int m = 0; m < Order; ++m)
            history[static_cast<std::size_t>(m)] = x[Frame - 1 - m];
    }
    // The count is the length before padding, so the filler of the last frame is not counted as
    // sound.
    return sounddata::u32Bytes(static_cast<std::uint32_t>(samples.size())) + w.bytes();
}

// Answers false with a message in error for malformed JSON, a missing required property or an
// archive that cannot be written.
bool write(std::string_view json, const std::string& gameFolder, std::string& error)
{
    Json root;
    try {
        root = Json::parse(json);
    } catch (const std::exception& e) {
        error = std::string("sample sounds: ") + e.what();
        return false;
    }
    try {
        // Later entries replace earlier ones with the same number. The sorted keys also give
        // writeArchive its highest index.
        std::map<int, std::string> sfx, music, speech, categories, templates, associations, environments;
        std::map<int, std::string> categoryNames;
        for (const auto& s : root.at("samples"))
            sfx[s.at("number").get<int>()] = sampleOf(s, s.at("number").get<std::uint32_t>());
        for (const auto& s : root.at("music"))
            music[s.at("number").get<int>()] = sampleOf(s, s.at("number").get<std::uint32_t>());
        for (const auto& s : root.at("speech"))
            speech[s.at("number").get<int>()] = sampleOf(s, s.at("number").get<std::uint32_t>());
        for (const auto& c : root.at("categories")) {
            SfxCategoryRecord record;
            record.id = static_cast<std::uint8_t>(c.at("id").get<int>());
            std::snprintf(record.name, sizeof record.name, "%s", c.at("name").get<std::string>().c_str());
            categories[record.id] = sounddata::categoryBytes(record);
            // Keeps the name as cut to the record's field, so templates repeat it exactly. The
            // categories must be read before the templates for this lookup to find them.
            categoryNames[record.id] = record.name;
        }
        for (const auto& t : root.at("templates")) {
            SoundTemplateHeader header;
            header.id = t.at("id").get<std::uint32_t>();
            std::snprintf(header.name, sizeof header.name, "%s", t.at("name").get<std::string>().c_str());
            header.coneInside = t.value("coneInside", 0u);
            header.coneOutside = t.value("coneOutside", 0u);
            header.minDistance = static_cast<std::uint8_t>(t.value("minDistance", 1));
            header.maxDistance = static_cast<std::uint8_t>(t.value("maxDistance", 40));
            std::vector<sounddata::TemplateGroup> groups;
            for (const auto& g : t.at("groups")) {
                sounddata::TemplateGroup group;
                const int id = g.at("category").get<int>();
                group.category.id = static_cast<std::uint8_t>(id);
                std::snprintf(group.category.name, sizeof group.category.name, "%s", categoryNames[id].c_str());
                int variantId = 0;
                for (const auto& v : g.at("variants")) {
                    SoundVariant variant;
                    // Variants are numbered by their place in the list, starting from 0 in each
                    // group, so reordering them in the JSON renumbers them.
                    variant.id = static_cast<std::uint8_t>(variantId++);
                    variant.sampleNumber = v.at("sample").get<std::uint32_t>();
                    variant.volume = static_cast<std::uint8_t>(v.value("volume", 100));
                    variant.coneOutsideVolume = static_cast<std::uint8_t>(v.value("outsideVolume", 100));
                    variant.firstHour = static_cast<std::uint8_t>(v.value("firstHour", 0));
                    variant.endHour = static_cast<std::uint8_t>(v.value("endHour", 0));
                    variant.pitchVariation = static_cast<std::uint8_t>(v.value("pitch", 0));
                    variant.weight = static_cast<std::uint8_t>(v.value("weight", 1));
                    group.variants.push_back(variant);
                }
                groups.push_back(group);
            }
            templates[static_cast<int>(header.id)] = sounddata::templateEntry(header, groups);
        }
        // The one optional section; without it sfxassoc.flx is still written, with a single slot.
        // The other sections are fetched with at(), which throws when they are absent.
        if (root.contains("associations"))
            for (const auto& a : root.at("associations"))
                associations[a.at("type").get<int>()] = sounddata::u32Bytes(a.at("template").get<std::uint32_t>());
        for (const auto& e : root.at("environments")) {
            SfxEnvironmentRecord record;
            record.environment = e.at("environment").get<std::uint32_t>();
            record.volume = e.value("volume", 0.5f);
            record.decayTime = e.value("decay", 1.5f);
            record.damping = e.value("damping", 0.5f);
            environments[e.at("number").get<int>()] = sounddata::environmentBytes(record);
        }
        const std::string folder = gameFolder + "/sound/";
        // The chain stops at the first archive that fails, with error naming it. Those before it
        // have already been replaced, those after it are untouched.
        return writeArchive(folder + "sfx.flx", sfx, error) && writeArchive(folder + "music.flx", music, error)
               && writeArchive(folder + "speech.flx", speech, error)
               && writeArchive(folder + "sfxcat.flx", categories, error)
               && writeArchive(folder + "sfxtmpl.flx", templates, error)
               && writeArchive(folder + "sfxassoc.flx", associations, error)
               && writeArchive(folder + "sfxenv.flx", environments, error);
    } catch (const std::exception& e) {
        error = std::string("sample sounds: ") + e.what();
        return false;
    }
}

} // namespace samplesounds
