/*
 * Encodes bitmaps as a header, a table of frame offsets and sizes, and then the frames. Each frame
 * has its own header and a table of row offsets counted from the frame's start, followed by its
 * pixels. BitmapWriter::write takes 8-bit frames of differing sizes, while writeTexture gives all
 * frames one size and adds smaller mip levels after the base image. Both write the frame table
 * entries as they append the frames.
 */
#include "tools/BitmapWriter.h"

#include <algorithm>

#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"

namespace {

// Overwrites bytes that must already exist, and keeps only the low 16 bits of the value.
void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> frameBytes(const RawFrame& frame)
{
    const int width = std::max(frame.width, 0);
    const int height = std::max(frame.height, 0);
    const std::size_t rows = BitmapFrameHeader::Size + 4u * static_cast<std::size_t>(height);
    // Filling with the transparent index first means that a frame with too few pixels ends in
    // transparent ones. Surplus pixels are dropped by the minimum below.
    std::vector<std::uint8_t> out(rows + static_cast<std::size_t>(width) * height, BitmapFrameHeader::TransparentIndex);
    putU32(out, 0, BitmapFrameHeader::RawRows | frame.flagByte);
    putU32(out, 4, static_cast<std::uint32_t>(width));
    putU32(out, 8, static_cast<std::uint32_t>(height));
    putU32(out, 12, static_cast<std::uint32_t>(frame.originX));
    putU32(out, 16, static_cast<std::uint32_t>(frame.originY));
    // With a width of 10, row 2 starts 20 bytes after the row table.
    for (int y = 0; y < height; ++y)
        putU32(out, BitmapFrameHeader::Size + 4u * y, static_cast<std::uint32_t>(rows + static_cast<std::size_t>(y) * width));
    const std::size_t pixels = std::min(frame.pixels.size(), static_cast<std::size_t>(width) * height);
    std::copy_n(frame.pixels.begin(), pixels, out.begin() + static_cast<std::ptrdiff_t>(rows));
    return out;
}

} // namespace

std::vector<std::uint8_t> BitmapWriter::write(const std::vector<RawFrame>& frames)
{
    // The count is stored in 16 bits, so frames past 65535 are left out.
    const std::size_t count = std::min<std::size_t>(frames.size(), 0xFFFF);
    std::size_t offset = BitmapHeader::Size + BitmapHeader::FrameEntrySize * count;
    std::vector<std::uint8_t> out(offset, 0);
    int widest = 0, tallest = 0;
    for (std::size_t k = 0; k < count; ++k) {
        widest = std::max(widest, frames[k].width);
        tallest = std::max(tallest, frames[k].height);
    }
    putU16(out, 0, static_cast<std::uint32_t>(widest));
    putU16(out, 4, static_cast<std::uint32_t>(tallest));
    putU16(out, 8, static_cast<std::uint32_t>(count));
    // The top byte holds the low 8 bits of the last frame index: 300 frames store 299 & 0xFF = 43.
    // The test for zero keeps the subtraction from wrapping.
    putU32(out, 12, count ? static_cast<std::uint32_t>((count - 1) & 0xFF) << 24 : 0);
    for (std::size_t k = 0; k < count; ++k) {
        const std::vector<std::uint8_t> bytes = frameBytes(frames[k]);
        // The running offset equals the size of the output at this point, which is where the frame
        // is about to land.
        putU32(out, BitmapHeader::Size + 8 * k, static_cast<std::uint32_t>(offset));
        putU32(out, BitmapHeader::Size + 8 * k + 4, static_cast<std::uint32_t>(bytes.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
        offset += bytes.size();
    }
    return out;
}

std::vector<std::uint8_t> BitmapWriter::writeTexture(const std::vector<TextureFrame>& frames, int width, int height,
                                                     int mipLevels, bool sixteenBit, bool keyed, std::uint16_t key,
                                                     std::uint8_t flagByte)
{
    // Rounds down: 100 gives 6, since 64 fits and 128 does not. Values of 1 or less give 0.
    auto log2 = [](int v) {
        std::uint32_t n = 0;
        while ((1 << (n + 1)) <= v)
            ++n;
        return n;
    };
    // At most 256 frames, so that the last index fits the top byte of the word written below.
    const std::size_t count = std::min<std::size_t>(frames.size(), 256);
    std::size_t offset = BitmapHeader::Size + BitmapHeader::FrameEntrySize * count;
    std::vector<std::uint8_t> out(offset, 0);
    putU16(out, 0, static_cast<std::uint32_t>(width));
    out[2] = static_cast<std::uint8_t>(mipLevels);
    putU16(out, 4, static_cast<std::uint32_t>(height));
    putU16(out, 8, static_cast<std::uint32_t>(count));
    // A single 64 by 32 frame gives 6 << 12 | 5 << 16 = 0x56000.
    putU32(out, 12, log2(width) << 12 | log2(height) << 16 |
                        (count ? static_cast<std::uint32_t>(count - 1) << 24 : 0));
    const std::size_t texelBytes = sixteenBit ? 2 : 1;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t rows = BitmapFrameHeader::Size + 4u * static_cast<std::size_t>(height);
        std::vector<std::uint8_t> frame(rows, 0);
        // The colour key goes in for 16-bit frames even when keyed is false; the opaque flag is
        // what records that choice.
        std::uint32_t flags = BitmapFrameHeader::RawRows | flagByte;
        if (sixteenBit)
            flags |= BitmapFrameHeader::Pixels16 | static_cast<std::uint32_t>(key) << BitmapFrameHeader::ColourKeyShift;
        if (!keyed)
            flags |= BitmapFrameHeader::Opaque;
        putU32(frame, 0, flags);
        putU32(frame, 4, static_cast<std::uint32_t>(width));
        putU32(frame, 8, static_cast<std::uint32_t>(height));
        // These offsets cover the base image only; the smaller levels follow it without a table.
        for (int y = 0; y < height; ++y)
            putU32(frame, BitmapFrameHeader::Size + 4u * y,
                   static_cast<std::uint32_t>(rows + static_cast<std::size_t>(y) * width * texelBytes));
        // Each full level has a quarter of the texels before it, so the sum stays below 4/3 of the
        // base. This only saves reallocations.
        frame.reserve(rows + texelBytes * static_cast<std::size_t>(width) * height * 4 / 3 + 16);
        // The base image is level 0, so mipLevels counts the levels beyond it.
        for (int level = 0; level <= mipLevels; ++level) {
            // A side shifted down to zero leaves the level empty: 8 by 2 at level 2 has 2 * 0
            // texels.
            const std::size_t texels = static_cast<std::size_t>(width >> level) * static_cast<std::size_t>(height >> level);
            const std::vector<std::uint16_t>* source =
                level < static_cast<int>(frames[k].levels.size()) ? &frames[k].levels[level] : nullptr;
            for (std::size_t t = 0; t < texels; ++t) {
                // Missing levels and short ones are filled with zeros, which keeps the frame at
                // its full size. An 8-bit texture takes the low byte of each value.
                const std::uint16_t v = source && t < source->size() ? (*source)[t] : 0;
                frame.push_back(static_cast<std::uint8_t>(v));
                if (sixteenBit)
                    frame.push_back(static_cast<std::uint8_t>(v >> 8));
            }
        }
        putU32(out, BitmapHeader::Size + 8 * k, static_cast<std::uint32_t>(offset));
        putU32(out, BitmapHeader::Size + 8 * k + 4, static_cast<std::uint32_t>(frame.size()));
        out.insert(out.end(), frame.begin(), frame.end());
        offset += frame.size();
    }
    return out;
}
