#include "scene/BitmapConversion.h"

#include <algorithm>
#include <optional>

#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"
#include "core/LogPalette.h"
#include "core/detail/LittleEndian.h"
#include "scene/StoredBitmap.h"

namespace {

constexpr std::uint32_t FormatBits = 0x700;
constexpr std::uint32_t KeyBits = 0x0FFFF000;

std::uint32_t withKey(std::uint32_t flags, std::uint16_t key)
{
    return (flags & ~KeyBits) | static_cast<std::uint32_t>(key) << BitmapFrameHeader::ColourKeyShift;
}

// Frame f of the bitmap, its header and the start of its texels, when its row table lies inside it
// and every row starts past the table and inside the frame.
struct FrameTexels {
    std::span<const std::uint8_t> frame;
    BitmapFrameHeader header;
    std::size_t start = 0;
};

std::optional<FrameTexels> frameTexels(std::span<const std::uint8_t> bitmap, int f)
{
    FrameTexels out;
    out.frame = BitmapHeader::findFrame(bitmap, f);
    if (!StoredBitmap::rowsInside(out.frame) || !out.header.read(out.frame))
        return std::nullopt;
    out.start = BitmapFrameHeader::Size + 4 * static_cast<std::size_t>(out.header.height);
    return out;
}

// The converted bitmap's start: the source's head and a zeroed table for its frames.
std::vector<std::uint8_t> headAndTable(std::span<const std::uint8_t> bitmap, const BitmapHeader& header)
{
    std::vector<std::uint8_t> out(BitmapHeader::Size + BitmapHeader::FrameEntrySize * header.frameCount, 0);
    std::copy(bitmap.begin(), bitmap.begin() + BitmapHeader::Size, out.begin());
    return out;
}

// Appends frame f's converted bytes to out and points its table entry at them; answers where
// they start.
std::size_t appendFrame(std::vector<std::uint8_t>& out, int f, std::span<const std::uint8_t> frame)
{
    const std::size_t base = out.size();
    const std::size_t entry = BitmapHeader::Size + BitmapHeader::FrameEntrySize * static_cast<std::size_t>(f);
    detail::storeU32(out, entry, static_cast<std::uint32_t>(base));
    detail::storeU32(out, entry + 4, static_cast<std::uint32_t>(frame.size()));
    out.insert(out.end(), frame.begin(), frame.end());
    return base;
}

} // namespace

std::vector<std::uint8_t> BitmapConversion::to1555(std::span<const std::uint8_t> bitmap,
                                                   std::span<const win::PALETTEENTRY> palette)
{
    BitmapHeader header;
    if (!header.read(bitmap) || palette.size() < 256)
        return {};
    std::vector<std::uint8_t> out = headAndTable(bitmap, header);
    out[2] = 0;
    for (int f = 0; f < header.frameCount; ++f) {
        const std::optional<FrameTexels> read = frameTexels(bitmap, f);
        if (!read)
            return {};
        const auto& [frame, frameHeader, start] = *read;
        const std::size_t texels = frame.size() - start;
        std::vector<std::uint8_t> converted(start + 2 * texels, 0);
        const std::uint16_t key = keyTo555(frameHeader.colourKey());
        detail::storeU32(converted, 0, withKey((frameHeader.flags & ~FormatBits) | 0x500, key));
        std::copy(frame.begin() + 4, frame.begin() + BitmapFrameHeader::Size, converted.begin() + 4);
        // Each row keeps its own texels: its offset past the table doubles, whatever the stored width.
        for (std::int32_t row = 0; row < frameHeader.height; ++row) {
            const std::size_t entry = BitmapFrameHeader::Size + 4 * static_cast<std::size_t>(row);
            const std::size_t offset = detail::loadU32(frame, entry);
            detail::storeU32(converted, entry, static_cast<std::uint32_t>(start + 2 * (offset - start)));
        }
        for (std::size_t i = 0; i < texels; ++i) {
            const std::uint8_t index = frame[start + i];
            const win::PALETTEENTRY& c = palette[index];
            const std::uint16_t texel = index == BitmapFrameHeader::TransparentIndex
                                            ? key
                                            : static_cast<std::uint16_t>(0x8000 | (c.peRed >> 3) << 10 | (c.peGreen >> 3) << 5 | (c.peBlue >> 3));
            detail::storeU16(converted, start + 2 * i, texel);
        }
        appendFrame(out, f, converted);
    }
    return out;
}

std::vector<std::uint8_t> BitmapConversion::from565To1555(std::span<const std::uint8_t> bitmap)
{
    BitmapHeader header;
    if (!header.read(bitmap))
        return {};
    // Each frame is converted from the source into a place of its own after a new frame table, so
    // that frames which overlap one another or the table cannot overwrite each other.
    std::vector<std::uint8_t> out = headAndTable(bitmap, header);
    for (int f = 0; f < header.frameCount; ++f) {
        const std::optional<FrameTexels> read = frameTexels(bitmap, f);
        if (!read)
            return {};
        const auto& [frame, frameHeader, start] = *read;
        const std::size_t base = appendFrame(out, f, frame);
        const std::span<std::uint8_t> target(out.data() + base, frame.size());
        const std::uint16_t key = frameHeader.colourKey();
        const std::uint16_t newKey = keyTo555(key);
        const bool keyed = !frameHeader.isOpaque();
        detail::storeU32(target, 0, withKey((frameHeader.flags & ~0x300u) | 0x100u, newKey));
        for (std::size_t at = start; at + 2 <= frame.size(); at += 2) {
            const std::uint16_t t = detail::loadU16(frame, at);
            const std::uint16_t texel = keyed && t == key ? newKey
                                                          : static_cast<std::uint16_t>(((t >> 1) & 0xFFE0) | (t & 0x1F) | 0x8000);
            detail::storeU16(target, at, texel);
        }
    }
    return out;
}
