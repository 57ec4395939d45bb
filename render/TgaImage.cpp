/*
 * Holds an image in memory, either as palette indices or as colour bytes, and moves it to and from
 * TGA files. Reading loads the whole file and decodes it into local buffers, which replace the
 * image only once everything has succeeded. Writing builds a fresh header from the sizes and the
 * palette, then stores 24-bit map entries and uncompressed rows. Rows are kept top first without
 * padding, and the pixel buffer must hold width times height times bytes per pixel, which pixel
 * access and writing both rely on. Quantizing yields a new indexed image, while transposing
 * changes this one in place.
 */
#include "render/TgaImage.h"

#include <algorithm>
#include <new>
#include <span>

#include "core/File.h"
#include "core/detail/LittleEndian.h"
#include "platform/win/FileSystem.h"

namespace tgaimage {

constexpr int ColourMapTypeField = 1;
constexpr int ImageTypeField = 2;
constexpr int MapEntrySizeField = 7;
constexpr int PixelDepthField = 16;
constexpr int DescriptorField = 17;
constexpr std::uint8_t TopRowFirst = 0x20;

std::uint32_t bgra(std::uint32_t blue, std::uint32_t green, std::uint32_t red, std::uint32_t alpha)
{
    // Stored little-endian, the word puts blue, green, red and alpha in that order in memory,
    // which is the byte order of 24 and 32-bit TGA pixels.
    return blue | (green << 8) | (red << 16) | (alpha << 24);
}

// A colour of a stored entry or pixel of the given bit size; false for an unsupported size.
bool colourFromBits(int bits, std::span<const std::uint8_t> raw, std::uint32_t& colour)
{
    switch (bits) {
    case 8:
        colour = bgra(raw[0], raw[0], raw[0], 255);
        return true;
    case 15:
    case 16: {
        const std::uint32_t v = detail::loadU16(raw, 0);
        // Five bits are scaled by 8, so the brightest value 31 becomes 248, not 255. The top bit
        // is ignored and alpha is set to 255.
        colour = bgra((v & 0x1F) * 8, ((v >> 5) & 0x1F) * 8, ((v >> 10) & 0x1F) * 8, 255);
        return true;
    }
    case 24:
        colour = bgra(raw[0], raw[1], raw[2], 255);
        return true;
    case 32:
        colour = bgra(raw[0], raw[1], raw[2], raw[3]);
        return true;
    default:
        return false;
    }
}

// The bytes of a stored value of the given bit size.
int bytesOf(int bits) { return (bits + 7) / 8; }

} // namespace tgaimage

TgaImage::TgaImage() { header_[tgaimage::ColourMapTypeField] = 1; }

void TgaImage::setHeaderSize(int width, int height)
{
    detail::storeU16(header_, 12, static_cast<std::uint16_t>(width));
    detail::storeU16(header_, 14, static_cast<std::uint16_t>(height));
}

// Makes a zeroed image of 8, 16, 24 or 32 bits per pixel with sides of 1 to 65535, the most the
// 16-bit header fields can hold. The palette is left as it was.
bool TgaImage::createImage(int width, int height, int bits)
{
    if (bits > 32 || bits <= 0 || bits % 8 != 0 || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    std::vector<std::uint8_t> pixels;
    try {
        // Filled in a local buffer first, so running out of memory leaves the present image whole.
        // The cast comes first to make the whole product a size_t.
        pixels.assign(static_cast<std::size_t>(width) * height * (bits / 8), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    setHeaderSize(width, height);
    header_[tgaimage::PixelDepthField] = static_cast<std::uint8_t>(bits);
    header_[tgaimage::ColourMapTypeField] = 1;
    header_[tgaimage::DescriptorField] = tgaimage::TopRowFirst;
    width_ = width;
    height_ = height;
    bytesPerPixel_ = bits / 8;
    pixels_ = std::move(pixels);
    return true;
}

// Changes only the header kept in memory; writeFile chooses the stored type by whether there is a
// palette.
void TgaImage::setImageType(int type) { header_[tgaimage::ImageTypeField] = static_cast<std::uint8_t>(type); }

bool TgaImage::setPixels(std::vector<std::uint8_t> pixels)
{
    // Only a buffer of exactly the present size is taken, for example 64000 bytes for 320 x 200 at
    // one byte per pixel; otherwise the old pixels stay.
    if (pixels.size() != static_cast<std::size_t>(width_) * height_ * bytesPerPixel_)
        return false;
    pixels_ = std::move(pixels);
    return true;
}

void TgaImage::setPalette(const std::uint32_t* entries, int count)
{
    // The entries are copied. A zero or negative count empties the palette, which makes writeFile
    // treat the image as true colour.
    palette_.assign(entries, entries + std::max(count, 0));
}

void TgaImage::releaseImage()
{
    // With the sizes at zero, pixelAt returns null for every position, so the pixel accessors do
    // nothing or return 0 afterwards.
    header_.fill(0);
    palette_.clear();
    pixels_.clear();
    width_ = height_ = bytesPerPixel_ = 0;
}

// Writes a colour-mapped file when a palette is held, otherwise a 24-bit one that drops any alpha.
// A name that already exists is refused, because the file must be newly created.
bool TgaImage::writeFile(const char* name)
{
    const bool mapped = !palette_.empty();
    const int count = static_cast<int>(palette_.size());
    // The stored layout must match the pixels held: true colour reads three bytes of each pixel.
    const int indexBytes = count > 256 ? 2 : 1;
    // The entry count must fit its 16-bit header field. A palette of 256 entries needs one byte
    // per pixel, one of 257 needs two. A released image has zero bytes per pixel and fails either
    // way.
    if (count > 0xFFFF || (mapped ? bytesPerPixel_ != indexBytes : bytesPerPixel_ < 3) ||
        pixels_.size() != static_cast<std::size_t>(width_) * height_ * bytesPerPixel_)
        return false;

    File file;
    if (!file.open(name, win::GENERIC_WRITE, 0, win::CREATE_NEW, win::FILE_ATTRIBUTE_NORMAL))
        return false;
    // The file is closed before it is deleted because it was opened without sharing, so Windows
    // would refuse the deletion while it is open. Only a file created by this call can be deleted
    // here, since an existing one already failed to open.
    auto fail = [&] {
        file.close();
        win::deleteFile(name);
        return false;
    };

    std::array<std::uint8_t, HeaderSize> header{};
    header[tgaimage::ColourMapTypeField] = 1;
    header[tgaimage::ImageTypeField] = mapped ? 1 : 2;
    detail::storeU16(header, 5, static_cast<std::uint16_t>(count));
    header[tgaimage::MapEntrySizeField] = 24;
    detail::storeU16(header, 12, static_cast<std::uint16_t>(width_));
    detail::storeU16(header, 14, static_cast<std::uint16_t>(height_));
    header[tgaimage::PixelDepthField] = mapped ? static_cast<std::uint8_t>(indexBytes * 8) : 24;
    header[tgaimage::DescriptorField] = tgaimage::TopRowFirst;
    if (file.write(header.data(), HeaderSize, -1) != HeaderSize) {
        releaseImage();
        return fail();
    }

    std::vector<std::uint8_t> buffer;
    // The one buffer serves the palette and then each row; three bytes for the larger of the two
    // counts covers both without growing.
    buffer.reserve(static_cast<std::size_t>(std::max(count, width_)) * 3);
    // Blue, green and red go out in that order to match the entry size of 24; the top byte of the
    // entry is dropped.
    for (std::uint32_t entry : palette_) {
        buffer.push_back(static_cast<std::uint8_t>(entry));
        buffer.push_back(static_cast<std::uint8_t>(entry >> 8));
        buffer.push_back(static_cast<std::uint8_t>(entry >> 16));
    }
    if (!buffer.empty() && file.write(buffer.data(), static_cast<std::uint32_t>(buffer.size()), -1) != buffer.size())
        return fail();

    // Row 0 is the top of the image, which is what the descriptor written above declares.
    for (int y = 0; y < height_; ++y) {
        buffer.clear();
        const std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_ * bytesPerPixel_;
        if (mapped) {
            buffer.assign(row, row + static_cast<std::size_t>(width_) * bytesPerPixel_);
        } else {
            for (int x = 0; x < width_; ++x)
                buffer.insert(buffer.end(), row + x * bytesPerPixel_, row + x * bytesPerPixel_ + 3);
        }
        if (!buffer.empty() &&
            file.write(buffer.data(), static_cast<std::uint32_t>(buffer.size()), -1) != buffer.size())
            return fail();
    }
    file.close();
    return true;
}

// Replaces the image with the file's contents. If the file cannot be opened the present image is
// kept; on any later failure it is released, so no mix of old and new data remains.
int TgaImage::readFile(const char* name)
{
    File file;
    if (!file.open(name, win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL))
        return ReadOpenFailed;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(file.size());
    } catch (const std::bad_alloc&) {
        // An allocation failure is reported with the same code as a file too short for its header.
        releaseImage();
        return ReadNoHeader;
    }
    const std::uint32_t got = bytes.empty() ? 0 : file.read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    file.close();
    // After a short read the buffer is cut to the bytes received, so decode never takes the zero
    // filling for file data.
    bytes.resize(got);
    const int result = decode(bytes);
    if (result != ReadOk)
        releaseImage();
    return result;
}

// Parses into locals and assigns the members only at the end, so each failing return leaves them
// untouched. The offset "at" moves through the file in order: header, identification field, colour
// map, pixels.
int TgaImage::decode(const std::vector<std::uint8_t>& file)
{
    const std::span<const std::uint8_t> bytes(file);
    if (bytes.size() < HeaderSize)
        return ReadNoHeader;
    std::array<std::uint8_t, HeaderSize> header;
    std::copy_n(bytes.begin(), HeaderSize, header.begin());
    // The first header byte is the length of the identification field, which is skipped; a value
    // of 10 puts the next section at HeaderSize + 10.
    std::size_t at = HeaderSize + header[0];
    if (at > bytes.size())
        return ReadNoHeader;

    const int type = header[tgaimage::ImageTypeField];
    // Types 9, 10 and 11 are the run-length forms of 1 (mapped), 2 (true colour) and 3 (grey).
    // Grey files take the true-colour path and end up as four-byte colours.
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
        return ReadBadImageType;
    const std::uint8_t descriptor = header[tgaimage::DescriptorField];
    // This bit marks rows stored right to left, which are refused, not mirrored.
    if (descriptor & 0x10)
        return ReadRightToLeft;
    const bool mapped = type == 1 || type == 9;
    const int mapFirst = detail::loadU16(header, 3);
    const int mapLength = detail::loadU16(header, 5);
    const int entryBits = header[tgaimage::MapEntrySizeField];
    if (mapped && header[tgaimage::ColourMapTypeField] != 1)
        return ReadBadColourMapType;

    std::vector<std::uint32_t> palette;
    if (mapped) {
        // Sized to include the entries before mapFirst, which stay 0, so a pixel's index addresses
        // the palette directly. A first entry of 16 and a length of 240 give 256 entries.
        palette.assign(static_cast<std::size_t>(mapFirst) + mapLength, 0);
        const int entryBytes = tgaimage::bytesOf(entryBits);
        for (int i = 0; i < mapLength; ++i) {
            // The bounds test has to come first, since colourFromBits reads the entry's bytes
            // without checking the length.
            if (at + entryBytes > bytes.size() || !tgaimage::colourFromBits(entryBits, bytes.subspan(at), palette[mapFirst + i]))
                return ReadBadColourMap;
            at += entryBytes;
        }
    } else if (header[tgaimage::ColourMapTypeField] == 1) {
        // An unused map in a true-colour file is stepped over unread. This can carry the offset
        // past the end of the file, which the calculation of the remaining bytes allows for.
        at += static_cast<std::size_t>(mapLength) * tgaimage::bytesOf(entryBits);
    }

    const int width = detail::loadU16(header, 12);
    const int height = detail::loadU16(header, 14);
    const int depth = header[tgaimage::PixelDepthField];
    const int failure = mapped ? ReadBadIndexedPixels : ReadBadTrueColourPixels;
    if (mapped ? (depth != 8 && depth != 15 && depth != 16)
               : (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
        return failure;
    const int pixelBytes = tgaimage::bytesOf(depth);
    // Indices take two bytes once the palette passes 256 entries, the same split that writeFile
    // checks. True-colour pixels are widened to four bytes whatever their stored depth.
    const int memoryBytes = mapped ? (palette.size() > 256 ? 2 : 1) : 4;
    const bool encoded = type >= 9;
    const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
    const std::size_t remaining = at <= bytes.size() ? bytes.size() - at : 0;
    // The least the file must hold for that many pixels, before anything is allocated.
    const std::size_t least = encoded ? (pixelCount + 127) / 128 * (1 + pixelBytes) : pixelCount * pixelBytes;
    // A packet covers at most 128 pixels and takes at least one count byte and one pixel. A 640 x
    // 480 run-length image at 24 bits thus needs 2400 packets of 4 bytes, 9600 in all. An encoded
    // file can still run out later, so nextPixel checks again.
    if (least > remaining)
        return failure;
    std::vector<std::uint8_t> pixels;
    try {
        pixels.assign(pixelCount * memoryBytes, 0);
    } catch (const std::bad_alloc&) {
        return failure;
    }

    // Pixels in file order, through run-length packets that may run across rows.
    int packetLeft = 0;
    bool run = false;
    std::size_t runAt = 0;
    // Hands back the offset of the next pixel's bytes, not its value, so a run can return the same
    // offset repeatedly. False means the file ended too early.
    auto nextPixel = [&](std::size_t& rawAt) {
        if (!encoded) {
            if (at + pixelBytes > bytes.size())
                return false;
            rawAt = at;
            at += pixelBytes;
            return true;
        }
        if (packetLeft == 0) {
            if (at >= bytes.size())
                return false;
            const std::uint8_t packet = bytes[at++];
            run = (packet & 0x80) != 0;
            // The low seven bits hold the count less one: 0x82 is one pixel repeated three times,
            // 0x02 is three separate pixels.
            packetLeft = (packet & 0x7F) + 1;
            if (run) {
                if (at + pixelBytes > bytes.size())
                    return false;
                // The repeated pixel is consumed once, when its packet starts, so "at" already
                // points to the next packet while the run is served.
                runAt = at;
                at += pixelBytes;
            }
        }
        --packetLeft;
        if (run) {
            rawAt = runAt;
            return true;
        }
        if (at + pixelBytes > bytes.size())
            return false;
        rawAt = at;
        at += pixelBytes;
        return true;
    };

    const bool fourWay = ((descriptor >> 6) & 3) == 2;
    int pass = 0;
    int scan = 0;
    for (int k = 0; k < height; ++k) {
        // Files stored bottom row first are turned over here. With a height of 10, scan 0 goes to
        // row 9, so the image in memory always starts at the top.
        const int row = (descriptor & tgaimage::TopRowFirst) ? scan : height - 1 - scan;
        std::uint8_t* out = pixels.data() + static_cast<std::size_t>(row) * width * memoryBytes;
        for (int x = 0; x < width; ++x) {
            std::size_t rawAt = 0;
            if (!nextPixel(rawAt))
                return failure;
            const auto raw = bytes.subspan(rawAt, pixelBytes);
            if (mapped) {
                const std::uint32_t index = pixelBytes == 1 ? raw[0] : detail::loadU16(raw, 0);
                out[x * memoryBytes] = static_cast<std::uint8_t>(index);
                if (memoryBytes == 2)
                    out[x * memoryBytes + 1] = static_cast<std::uint8_t>(index >> 8);
            } else {
                std::uint32_t colour = 0;
                // The result can be ignored because the depth check above admits only sizes that
                // colourFromBits supports.
                tgaimage::colourFromBits(depth, raw, colour);
                detail::storeU32(std::span<std::uint8_t>(out + x * 4, 4), 0, colour);
            }
        }
        // Interleaved files store every fourth row, in four passes.
        scan += fourWay ? 4 : 1;
        // For a height of 10 the rows come as 0, 4, 8, then 1, 5, 9, then 2, 6, then 3, 7. The
        // outer loop counts rows, not passes, so it ends once each row has been filled.
        if (scan >= height && fourWay) {
            ++pass;
            scan = pass;
        }
    }

    // Nothing from here on can fail, so header, palette, pixels and sizes change together.
    header_ = header;
    palette_ = std::move(palette);
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    bytesPerPixel_ = memoryBytes;
    return ReadOk;
}

std::uint8_t* TgaImage::pixelAt(int x, int y)
{
    // Every pixel accessor depends on this test, and null is its answer for a position outside the
    // image.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return nullptr;
    return pixels_.data() + (static_cast<std::size_t>(y) * width_ + x) * bytesPerPixel_;
}

// The const is cast away only to share the bounds test and address calculation; the other overload
// modifies nothing.
const std::uint8_t* TgaImage::pixelAt(int x, int y) const { return const_cast<TgaImage*>(this)->pixelAt(x, y); }

// Stores the raw value, an index or a colour word depending on the pixel size, cut to one or two
// bytes in the smaller formats. Positions outside the image and three-byte pixels are ignored.
void TgaImage::setPixel(std::uint32_t value, int x, int y)
{
    std::uint8_t* p = pixelAt(x, y);
    if (!p)
        return;
    switch (bytesPerPixel_) {
    case 1:
        p[0] = static_cast<std::uint8_t>(value);
        break;
    case 2:
        detail::storeU16(std::span<std::uint8_t>(p, 2), 0, static_cast<std::uint16_t>(value));
        break;
    case 4:
        detail::storeU32(std::span<std::uint8_t>(p, 4), 0, value);
        break;
    default:
        break;
    }
}

std::uint32_t TgaImage::getPixel(int x, int y) const
{
    const std::uint8_t* p = pixelAt(x, y);
    // A 0 can mean a position outside the image, a three-byte pixel or a stored zero; the caller
    // cannot tell them apart.
    if (!p)
        return 0;
    switch (bytesPerPixel_) {
    case 1:
        return p[0];
    case 2:
        return detail::loadU16(std::span<const std::uint8_t>(p, 2), 0);
    case 4:
        return detail::loadU32(std::span<const std::uint8_t>(p, 4), 0);
    default:
        return 0;
    }
}

void TgaImage::setPixelColour(std::uint32_t colour, int x, int y)
{
    std::uint8_t* p = pixelAt(x, y);
    if (!p)
        return;
    if (bytesPerPixel_ == 4) {
        detail::storeU32(std::span<std::uint8_t>(p, 4), 0, colour);
    } else if (bytesPerPixel_ == 3) {
        p[0] = static_cast<std::uint8_t>(colour >> 16);
        p[1] = static_cast<std::uint8_t>(colour >> 8);
        p[2] = static_cast<std::uint8_t>(colour);
    }
}

// Only four-byte pixels are read as colours; other sizes give 0. Use colourOf to resolve indices
// through the palette.
std::uint32_t TgaImage::getPixelColour(int x, int y) const { return bytesPerPixel_ == 4 ? getPixel(x, y) : 0; }

// Gives a colour for either kind of image: direct pixels with alpha 0, indexed ones as their
// palette entry with its top byte kept. An index past the end of the palette gives 0.
std::uint32_t TgaImage::colourOf(int x, int y) const
{
    const std::uint8_t* p = pixelAt(x, y);
    if (!p)
        return 0;
    if (bytesPerPixel_ >= 3)
        return tgaimage::bgra(p[0], p[1], p[2], 0);
    const std::uint32_t index = getPixel(x, y);
    return index < palette_.size() ? palette_[index] : 0;
}

// Maps each pixel to the palette entry with the smallest sum of squared differences in blue, green
// and red. The cost grows with pixels times entries.
TgaImage TgaImage::quantize(const std::uint32_t* palette, int count) const
{
    TgaImage result;
    // At most 256 entries are used so that an index fits the one-byte pixels of the result. With
    // none, every pixel gets index 0.
    count = std::clamp(count, 0, 256);
    // An image without pixels cannot be created, so the result is then returned empty.
    if (!result.createImage(width_, height_, 8))
        return result;
    result.setImageType(1);
    result.header_[tgaimage::MapEntrySizeField] = 24;
    result.setPalette(palette, count);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t colour = colourOf(x, y);
            int best = 0;
            // This is 3 * 256 * 256, above the largest possible distance of 3 * 255 * 255 =
            // 195075, so the first entry is always accepted.
            int bound = 196608;
            for (int i = 0; i < count; ++i) {
                int distance = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int d = static_cast<int>((colour >> shift) & 0xFF) - static_cast<int>((palette[i] >> shift) & 0xFF);
                    distance += d * d;
                }
                // The strict comparison lets the lower index win a tie. For 0x102030, the entry
                // 0x102033 is at distance 9 and 0x122030 at 4, so the second is chosen.
                if (distance < bound) {
                    bound = distance;
                    best = i;
                }
            }
            result.setPixel(static_cast<std::uint32_t>(best), x, y);
        }
    }
    return result;
}

// Mirrors the image across its main diagonal, so the pixel at (x, y) moves to (y, x); it is not a
// rotation.
void TgaImage::transpose()
{
    std::vector<std::uint8_t> turned(pixels_.size());
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::uint8_t* from = pixelAt(x, y);
            // The new row length is the old height. In an image 4 wide and 3 high, the pixel at
            // (3, 1) goes to 3 * 3 + 1 = 10, which is (1, 3) in the new 3 x 4 layout.
            std::copy_n(from, bytesPerPixel_, turned.data() + (static_cast<std::size_t>(x) * height_ + y) * bytesPerPixel_);
        }
    }
    pixels_ = std::move(turned);
    // The sizes are swapped only after the loop, since pixelAt needs the old width to find the
    // source pixels.
    std::swap(width_, height_);
    setHeaderSize(width_, height_);
}
