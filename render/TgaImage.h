#pragma once
// One image in memory with its 18-byte TGA file header, read from and written to TGA files.
// In memory a colour-mapped image has 1-byte indices (2 bytes with more than 256 palette entries);
// every true-colour or grey image read from a file has 32-bit pixels of blue, green, red, alpha.

#include <array>
#include <cstdint>
#include <vector>

class TgaImage {
public:
    static constexpr int HeaderSize = 18;

    // Results of readFile.
    enum ReadResult {
        ReadOk = 0,
        ReadOpenFailed = 1,
        ReadNoHeader = 2,
        ReadBadImageType = 3,
        ReadRightToLeft = 4,
        ReadBadColourMapType = 5,
        ReadBadColourMap = 6,
        ReadBadIndexedPixels = 7,
        ReadBadTrueColourPixels = 8,
    };

    TgaImage();

    // Refuses bits above 32 or not a multiple of 8, and a zero (or above 65535) width or height;
    // otherwise a zeroed image of bits / 8 bytes per pixel.
    bool createImage(int width, int height, int bits);
    void setImageType(int type);
    // The image takes the buffer as its pixels; refused when its size does not fit the image.
    bool setPixels(std::vector<std::uint8_t> pixels);
    // Copies count entries of blue, green, red, alpha.
    void setPalette(const std::uint32_t* entries, int count);

    // Writes an uncompressed file, top row first: true colour from the first three bytes of each
    // pixel without a palette, else the palette and 8-bit (16-bit above 256 entries) indices. The
    // file is created new: an existing name, or a link under it, is refused. False when nothing was
    // written; a partly written file is removed. A failed header write also empties the image.
    bool writeFile(const char* name);
    // ReadOk or the first failure; after a failure the image is empty.
    int readFile(const char* name);

    // Index or 16-bit pixel (a 32-bit value in a 32-bit image); outside the image nothing / 0.
    void setPixel(std::uint32_t value, int x, int y);
    std::uint32_t getPixel(int x, int y) const;
    // A 32-bit image stores the colour's four bytes, a 24-bit one its first three in reverse order.
    void setPixelColour(std::uint32_t colour, int x, int y);
    // The pixel of a 32-bit image; 0 outside it or for other depths.
    std::uint32_t getPixelColour(int x, int y) const;

    // A new 8-bit colour-mapped image whose pixels are the nearest of the palette's entries (blue,
    // green, red compared; the earlier entry among equals). At most 256 entries are used.
    TgaImage quantize(const std::uint32_t* palette, int count) const;
    // Swaps rows and columns in place.
    void transpose();
    // Empties header, palette and pixels.
    void releaseImage();

    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    const std::array<std::uint8_t, HeaderSize>& header() const { return header_; }
    const std::vector<std::uint32_t>& palette() const { return palette_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

private:
    int decode(const std::vector<std::uint8_t>& file);
    std::uint8_t* pixelAt(int x, int y);
    const std::uint8_t* pixelAt(int x, int y) const;
    // The 32-bit blue, green, red, alpha colour of a pixel by depth or palette; 0 when none.
    std::uint32_t colourOf(int x, int y) const;
    void setHeaderSize(int width, int height);

    std::array<std::uint8_t, HeaderSize> header_{};
    std::vector<std::uint32_t> palette_;
    std::vector<std::uint8_t> pixels_;
    int height_ = 0;
    int width_ = 0;
    int bytesPerPixel_ = 0;
};
