#pragma once
// Procedural textures of the sample world: tileable value noise and a few patterns (grass, rock,
// bark, planks, bricks, shingles, leaves with holes, water frames, glow), made in true colour;
// box-filtered mip levels; and the reduction of every picture to one 256-colour palette.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A true-colour picture; `opaque` is empty when every texel is opaque, else one flag per texel.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    std::vector<std::uint8_t> opaque;

    Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool isOpaque(int x, int y) const { return opaque.empty() || opaque[static_cast<std::size_t>(y) * width + x]; }
};

struct TextureSpec {
    std::string pattern = "noise";
    std::vector<Rgb> colours;  // at least one; patterns blend between them
    double scale = 4.0;        // noise lattice cells across the picture
    int seed = 1;
};

class TextureGenerator {
public:
    // The picture of one frame; frames differ by seed (and, for water, by phase). An unknown
    // pattern gives plain noise.
    static Image generate(const TextureSpec& spec, int width, int height, int frame);
    // Half the size, each texel the mean of four (opaque where most of them are).
    static Image halve(const Image& image);
    // Tileable fractal value noise in 0..1 at texel (x, y) of a picture `size` texels across, with
    // `period` lattice cells across and `octaves` octaves.
    static double noise(double x, double y, int size, int period, int octaves, int seed);
    static const std::vector<std::string>& patterns();
};

// The game palette built from the pictures: fixed entries first, the rest chosen by median cut
// over every colour used; then texels become indices of their nearest entry.
class PaletteBuilder {
public:
    // Entries reserved for the interface and the colour key (index 254).
    PaletteBuilder();
    void add(const Image& image);
    void build();
    std::uint8_t index(const Rgb& colour) const;
    const std::array<Rgb, 256>& entries() const { return entries_; }
    // 1024 bytes: 256 x {r, g, b, 0}.
    std::vector<std::uint8_t> fileBytes() const;

    static constexpr int KeyIndex = 254;

private:
    std::array<Rgb, 256> entries_{};
    std::array<bool, 256> fixed_{};
    std::vector<std::uint32_t> counts_; // per 5-5-5 colour
    std::uint8_t nearest(const Rgb& colour) const;

    mutable std::vector<std::uint8_t> lookup_; // 5-5-5 colour to index, filled as asked
    mutable std::vector<std::uint8_t> known_;
};
