/*
 * Paints procedural textures texel by texel, shrinks them for mip levels and reduces a set of
 * pictures to one 256-entry palette. The patterns rest on a seeded integer hash: lattice turns it
 * into repeatable values at grid points, noise blends and layers these, and generate passes the
 * result through ramp and shade to get a colour, so equal arguments give equal pictures.
 * PaletteBuilder needs its calls in order: add counts the opaque colours of each picture, build
 * picks the free entries from those counts, and after that index can answer. Counting and lookup
 * share the 15-bit keys of key555.
 */
#include "tools/TextureGenerator.h"

#include <algorithm>
#include <cmath>

namespace {

// Unsigned arithmetic wraps by definition, so the products may overflow and still give the same
// value on every platform. The shifts fold high bits into the low ones, which lattice keeps.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Wraps the coordinates into 0..period-1 before hashing, which makes the noise repeat. The
// addition and second modulo are needed because % keeps the sign: with period 4, x = -1 gives -1,
// then 3, the same point as x = 3. period must not be 0.
double lattice(int x, int y, int period, int seed)
{
    const int px = ((x % period) + period) % period;
    const int py = ((y % period) + period) % period;
    return (hash(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py), static_cast<std::uint32_t>(seed)) &
            0xFFFF) /
           65535.0;
}

// The slope is 0 at both ends, so neighbouring lattice cells join without a crease; 0.25 maps to
// 0.15625 and 0.5 to itself.
double smooth(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

// Rounds, then saturates, so a shading factor above 1 cannot wrap a bright channel round to dark:
// 260.4 becomes 255.
std::uint8_t channel(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {channel(a.r + (b.r - a.r) * t), channel(a.g + (b.g - a.g) * t), channel(a.b + (b.b - a.b) * t)};
}

// t in 0..1 along the colour list.
Rgb ramp(const std::vector<Rgb>& colours, double t)
{
    // These two early returns also protect the arithmetic below, where size() - 2 is unsigned and
    // would wrap for an empty or one-colour list.
    if (colours.empty())
        return {128, 128, 128};
    if (colours.size() == 1)
        return colours[0];
    t = std::clamp(t, 0.0, 1.0) * static_cast<double>(colours.size() - 1);
    // At t = 1 the position is the last colour, which has no successor, so the index is held one
    // lower: three colours give position 2.0, i = 1 and a blend of 1.0, exactly the last colour.
    const std::size_t i = std::min(static_cast<std::size_t>(t), colours.size() - 2);
    return mix(colours[i], colours[i + 1], t - static_cast<double>(i));
}

Rgb shade(const Rgb& c, double f)
{
    return {channel(c.r * f), channel(c.g * f), channel(c.b * f)};
}

Rgb colourAt(const std::vector<Rgb>& colours, std::size_t i, Rgb fallback)
{
    return i < colours.size() ? colours[i] : fallback;
}

} // namespace

// generate compares against these strings itself; a name added here without a branch there draws
// plain noise, as "noise" does.
const std::vector<std::string>& TextureGenerator::patterns()
{
    static const std::vector<std::string> names = {"noise", "grass", "rock", "bark", "planks", "bricks",
                                                   "shingles", "leaves", "water", "glow", "solid", "gradient"};
    return names;
}

// Each octave halves the amplitude and doubles the lattice, so four octaves give a weight of 1 +
// 0.5 + 0.25 + 0.125 = 1.875, and dividing by it brings the sum back to 0..1. Since x = size lands
// on lattice point period, which wraps to 0, the result repeats every size texels. octaves must be
// at least 1, or weight stays 0.
double TextureGenerator::noise(double x, double y, int size, int period, int octaves, int seed)
{
    double sum = 0.0, weight = 0.0, amplitude = 1.0;
    for (int o = 0; o < octaves; ++o) {
        const double fx = x * period / size;
        const double fy = y * period / size;
        const int ix = static_cast<int>(std::floor(fx));
        const int iy = static_cast<int>(std::floor(fy));
        const double tx = smooth(fx - ix), ty = smooth(fy - iy);
        const double a = lattice(ix, iy, period, seed + o * 101);
        const double b = lattice(ix + 1, iy, period, seed + o * 101);
        const double c = lattice(ix, iy + 1, period, seed + o * 101);
        const double d = lattice(ix + 1, iy + 1, period, seed + o * 101);
        sum += amplitude * ((a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty);
        weight += amplitude;
        amplitude *= 0.5;
        period *= 2;
    }
    return sum / weight;
}

Image TextureGenerator::generate(const TextureSpec& spec, int width, int height, int frame)
{
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    const int seed = spec.seed * 7919 + frame * 131;
    // Cut to a whole number of cells, since the lattice can only wrap at one, and held at 1 or
    // more to keep the modulo in lattice defined.
    const int period = std::max(1, static_cast<int>(spec.scale));
    const std::string& p = spec.pattern;
    const std::vector<Rgb>& c = spec.colours;
    const int size = std::max(width, height);
    if (p == "leaves" || p == "gradient")
        image.opaque.assign(image.pixels.size(), 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double n = noise(x, y, size, period, 4, seed);
            Rgb out;
            if (p == "grass") {
                // Scaling x by 4 and y by a half makes the noise cells eight times as tall as they
                // are wide, which reads as upright blades.
                const double blades = noise(x * 4.0, y * 0.5, size, period * 2, 2, seed + 7);
                out = shade(ramp(c, n), 0.8 + 0.4 * blades);
            } else if (p == "rock") {
                // The ridge peaks at 1 where the noise crosses 0.5, so the test against 0.92 picks
                // noise between 0.46 and 0.54: narrow bands, drawn dark.
                const double ridge = 1.0 - std::fabs(2.0 * noise(x, y, size, period * 2, 3, seed + 3) - 1.0);
                out = shade(ramp(c, n), ridge > 0.92 ? 0.6 : 0.9 + 0.2 * n);
            } else if (p == "bark") {
                const double streak = noise(x * 8.0, y * 0.25, size, period, 3, seed + 5);
                out = shade(ramp(c, streak), 0.85 + 0.3 * n);
            } else if (p == "planks" || p == "bricks" || p == "shingles") {
                const int rows = std::max(1, period);
                // A height of 64 with 4 rows gives courses of 16 texels. The minimum of 2 leaves a
                // body beside the joint line and keeps the divisions below from dividing by zero.
                const int rowHeight = std::max(2, height / rows);
                const int row = y / rowHeight;
                const int within = y % rowHeight;
                int column = 0, columnWidth = width;
                if (p != "planks") {
                    columnWidth = std::max(2, width / std::max(1, rows / 2));
                    // Odd rows shift by half a column to stagger the joints: width 64 and 4 rows
                    // give columns of 32 and a shift of 16.
                    const int shifted = x + (row % 2) * columnWidth / 2;
                    column = shifted / columnWidth;
                    const int across = shifted % columnWidth;
                    if (p == "bricks" && (within == 0 || across == 0)) {
                        image.at(x, y) = colourAt(c, 2, {90, 90, 90});
                        continue;
                    }
                    if (p == "shingles" && across == 0) {
                        image.at(x, y) = shade(colourAt(c, 0, {100, 60, 40}), 0.5);
                        continue;
                    }
                } else if (within == 0) {
                    image.at(x, y) = shade(colourAt(c, 0, {120, 90, 60}), 0.45);
                    continue;
                }
                // Row and column are constant across a brick, shingle or plank, so each gets a
                // single tone; the large period keeps them from wrapping.
                const double tone = lattice(row, column, 1 << 20, seed + 11);
                const double grain = noise(x * (p == "planks" ? 0.3 : 1.0), y * 2.0, size, period * 4, 2, seed + 13);
                double f = 0.85 + 0.3 * grain;
                if (p == "shingles")
                    f *= 0.7 + 0.3 * within / rowHeight; // each course darker toward its top
                const Rgb first = colourAt(c, 0, {120, 90, 60});
                out = shade(mix(first, colourAt(c, 1, first), tone), f);
            } else if (p == "leaves") {
                const double clump = noise(x, y, size, period, 3, seed + 17);
                // A hole still gets a colour below; only the flag marks it, and halve and
                // PaletteBuilder::add skip it by that flag.
                if (clump < 0.42)
                    image.opaque[static_cast<std::size_t>(y) * width + x] = 0;
                out = shade(ramp(c, n), 0.7 + 0.5 * clump);
            } else if (p == "water") {
                const double phase = frame * 0.39269908; // a sixteenth of a turn per frame
                // Both fields use spec.seed rather than the per-frame seed, so they stay put while
                // the phase changes their weights. After 16 frames the phase has made a full turn
                // and the animation loops.
                const double a = noise(x, y, size, period, 3, spec.seed);
                const double b = noise(x, y, size, period, 3, spec.seed + 29);
                out = ramp(c, 0.5 + 0.5 * (a * std::cos(phase) + b * std::sin(phase) - 0.5));
            } else if (p == "glow") {
                const double dx = (x + 0.5) / width - 0.5, dy = (y + 0.5) / height - 0.5;
                // The distance is doubled so that the middle of an edge, 0.5 from the centre,
                // reaches the last colour; the corners, at about 1.41, are held at 1.
                out = ramp(c, std::min(1.0, std::sqrt(dx * dx + dy * dy) * 2.0));
            } else if (p == "gradient") {
                // A tongue that narrows toward the top (row 0), its edge frayed by the noise; the
                // colours run from the base (first) to the tip (last).
                const double up = 1.0 - (y + 0.5) / height;
                const double across = std::fabs((x + 0.5) / width - 0.5) * 2.0;
                const double reach = (1.0 - up) * (0.75 + 0.5 * n);
                if (across > reach)
                    image.opaque[static_cast<std::size_t>(y) * width + x] = 0;
                out = ramp(c, std::min(1.0, up * 0.8 + across * 0.4));
            } else if (p == "solid") {
                out = colourAt(c, 0, {255, 255, 255});
            } else {
                out = ramp(c, n);
            }
            image.at(x, y) = out;
        }
    }
    return image;
}

Image TextureGenerator::halve(const Image& image)
{
    Image half;
    half.width = std::max(1, image.width / 2);
    half.height = std::max(1, image.height / 2);
    half.pixels.resize(static_cast<std::size_t>(half.width) * half.height);
    if (!image.opaque.empty())
        half.opaque.assign(half.pixels.size(), 1);
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            int r = 0, g = 0, b = 0, count = 0, solid = 0;
            // The low bit of k steps in x and the high bit in y. Clamping lets a picture one texel
            // wide or high still shrink in the other direction, its single column or row being
            // read twice.
            for (int k = 0; k < 4; ++k) {
                const int sx = std::min(image.width - 1, 2 * x + (k & 1));
                const int sy = std::min(image.height - 1, 2 * y + (k >> 1));
                if (!image.isOpaque(sx, sy))
                    continue;
                const Rgb& p = image.at(sx, sy);
                r += p.r;
                g += p.g;
                b += p.b;
                ++count;
                ++solid;
            }
            // With no opaque source texel the colour stays black, and the test avoids a division
            // by zero. Holes never tint the mean.
            if (count)
                half.at(x, y) = {static_cast<std::uint8_t>(r / count), static_cast<std::uint8_t>(g / count),
                                 static_cast<std::uint8_t>(b / count)};
            // Two opaque texels out of four are enough, so an even split stays solid.
            if (!half.opaque.empty())
                half.opaque[static_cast<std::size_t>(y) * half.width + x] = solid >= 2;
        }
    }
    return half;
}

namespace {

std::uint32_t key555(const Rgb& c)
{
    return static_cast<std::uint32_t>(c.r >> 3) << 10 | static_cast<std::uint32_t>(c.g >> 3) << 5 | (c.b >> 3);
}

// Setting the bit below the five kept ones gives the middle of the 8-wide range: 200 has key 25,
// which comes back as 204, not 200.
Rgb from555(std::uint32_t k)
{
    return {static_cast<std::uint8_t>((k >> 10 & 31) << 3 | 4), static_cast<std::uint8_t>((k >> 5 & 31) << 3 | 4),
            static_cast<std::uint8_t>((k & 31) << 3 | 4)};
}

} // namespace

PaletteBuilder::PaletteBuilder() : counts_(32768, 0)
{
    auto reserve = [this](int index, Rgb colour) {
        entries_[static_cast<std::size_t>(index)] = colour;
        fixed_[static_cast<std::size_t>(index)] = true;
    };
    // Black, the interface's button face and its lit and shaded edges, the highlight, the colour
    // key and white: the interface art uses these indices.
    reserve(0, {0, 0, 0});
    for (int i = 0; i < 5; ++i)
        reserve(160 + i, {static_cast<std::uint8_t>(176 - 16 * i), static_cast<std::uint8_t>(168 - 16 * i),
                          static_cast<std::uint8_t>(150 - 16 * i)});
    reserve(168, {240, 200, 80});
    // The heads-up bars' fills: red, blue, green, sky blue, steel, orange and violet.
    reserve(169, {200, 30, 30});
    reserve(170, {40, 70, 220});
    reserve(171, {60, 190, 60});
    reserve(172, {120, 200, 240});
    reserve(173, {150, 150, 160});
    reserve(174, {240, 140, 30});
    reserve(175, {150, 40, 180});
    reserve(KeyIndex, {255, 0, 255});
    reserve(255, {255, 255, 255});
}

// Counts pile up over calls, so frequent colours across all pictures weigh more in build. Pictures
// added after a build have no effect until the next one.
void PaletteBuilder::add(const Image& image)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.isOpaque(x, y))
                ++counts_[key555(image.at(x, y))];
}

void PaletteBuilder::build()
{
    struct Box {
        std::vector<std::uint32_t> colours;
        std::uint64_t weight = 0;
    };
    std::vector<Box> boxes(1);
    for (std::uint32_t k = 0; k < counts_.size(); ++k) {
        if (counts_[k]) {
            boxes[0].colours.push_back(k);
            boxes[0].weight += counts_[k];
        }
    }
    // The constructor reserves 16 entries, which leaves 240 for the cut.
    const int free = static_cast<int>(std::count(fixed_.begin(), fixed_.end(), false));
    // Median cut: split the heaviest box along its widest channel until every free entry has one.
    while (static_cast<int>(boxes.size()) < free) {
        // A box with a single colour cannot be split, so it competes with weight 0. If even the
        // winner has fewer than two colours, nothing is left to split and the loop ends early.
        auto heaviest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return (a.colours.size() > 1 ? a.weight : 0) < (b.colours.size() > 1 ? b.weight : 0);
        });
        if (heaviest->colours.size() < 2)
            break;
        int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
        for (std::uint32_t k : heaviest->colours) {
            for (int ch = 0; ch < 3; ++ch) {
                const int v = static_cast<int>(k >> (10 - 5 * ch) & 31);
                lo[ch] = std::min(lo[ch], v);
                hi[ch] = std::max(hi[ch], v);
            }
        }
        int axis = 0;
        for (int ch = 1; ch < 3; ++ch)
            if (hi[ch] - lo[ch] > hi[axis] - lo[axis])
                axis = ch;
        std::vector<std::uint32_t>& colours = heaviest->colours;
        std::sort(colours.begin(), colours.end(), [axis](std::uint32_t a, std::uint32_t b) {
            return (a >> (10 - 5 * axis) & 31) < (b >> (10 - 5 * axis) & 31);
        });
        std::uint64_t half = 0;
        std::size_t cut = 0;
        // Advances while the lower part stays within half the weight: counts 5, 3, 2 cut after the
        // first. Counts 8, 1, 1 would leave the lower part empty, hence the minimum of 1 below,
        // while the bound on cut keeps one colour for the upper part.
        while (cut + 1 < colours.size() && half + counts_[colours[cut]] <= heaviest->weight / 2)
            half += counts_[colours[cut++]];
        cut = std::max<std::size_t>(cut, 1);
        Box upper;
        upper.colours.assign(colours.begin() + static_cast<std::ptrdiff_t>(cut), colours.end());
        colours.resize(cut);
        heaviest->weight = 0;
        for (std::uint32_t k : colours)
            heaviest->weight += counts_[k];
        for (std::uint32_t k : upper.colours)
            upper.weight += counts_[k];
        // This must come last, since growing the vector can invalidate heaviest and the colours
        // reference.
        boxes.push_back(std::move(upper));
    }
    std::size_t slot = 0;
    for (const Box& box : boxes) {
        if (box.colours.empty())
            continue;
        while (slot < 256 && fixed_[slot])
            ++slot;
        if (slot == 256)
            break;
        double r = 0, g = 0, b = 0;
        for (std::uint32_t k : box.colours) {
            const Rgb c = from555(k);
            r += static_cast<double>(c.r) * counts_[k];
            g += static_cast<double>(c.g) * counts_[k];
            b += static_cast<double>(c.b) * counts_[k];
        }
        const double w = static_cast<double>(std::max<std::uint64_t>(box.weight, 1));
        entries_[slot++] = {channel(r / w), channel(g / w), channel(b / w)};
    }
    // Texels map to the nearest entry that is neither the key nor one the interface holds; each
    // colour is looked up when first asked for.
    lookup_.assign(32768, 0);
    known_.assign(32768, 0);
}

// Of the fixed entries only black and white take part. A tie goes to the lowest index, so entries
// build left black lose to index 0. The largest possible distance, 3 x 255 x 255 = 195075, is well
// below the starting value.
std::uint8_t PaletteBuilder::nearest(const Rgb& c) const
{
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        if (i == KeyIndex || (fixed_[static_cast<std::size_t>(i)] && i != 0 && i != 255))
            continue;
        const Rgb& e = entries_[static_cast<std::size_t>(i)];
        const int d = (e.r - c.r) * (e.r - c.r) + (e.g - c.g) * (e.g - c.g) + (e.b - c.b) * (e.b - c.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// Matches the middle of the colour's 5-5-5 range, so all colours sharing a key get the same index.
// known_ is separate because 0 is a valid index. Despite const this writes to the cache, so
// concurrent calls need a lock.
std::uint8_t PaletteBuilder::index(const Rgb& colour) const
{
    if (lookup_.empty())
        return 0;
    const std::uint32_t k = key555(colour);
    if (!known_[k]) {
        lookup_[k] = nearest(from555(k));
        known_[k] = 1;
    }
    return lookup_[k];
}

std::vector<std::uint8_t> PaletteBuilder::fileBytes() const
{
    std::vector<std::uint8_t> out;
    out.reserve(1024);
    for (const Rgb& e : entries_) {
        out.push_back(e.r);
        out.push_back(e.g);
        out.push_back(e.b);
        out.push_back(0);
    }
    return out;
}
