#include "core/SpriteFrame.h"

#include "core/detail/LittleEndian.h"

namespace {

constexpr std::size_t rowEntryOffset(int y)
{
    return BitmapFrameHeader::Size + static_cast<std::size_t>(y) * 4;
}

} // namespace

bool SpriteFrame::open(std::span<const std::uint8_t> bytes)
{
    opened = false;
    frame = {};
    BitmapFrameHeader read;
    if (!read.read(bytes) || read.width < 0 || read.height < 0)
        return false;
    if (BitmapFrameHeader::Size + static_cast<std::uint64_t>(read.height) * 4 > bytes.size())
        return false;
    head = read;
    frame = bytes;
    opened = true;
    return true;
}

bool SpriteFrame::rowBytes(int y, std::span<const std::uint8_t>& out) const
{
    if (!opened || y < 0 || y >= head.height)
        return false;
    const std::size_t entry = rowEntryOffset(y);
    std::uint64_t start = detail::loadU32(frame, entry);
    if (!head.hasRawRows())
        start += entry;   // run-length rows count from their own table entry
    if (start > frame.size())
        return false;
    out = frame.subspan(static_cast<std::size_t>(start));
    return true;
}

bool SpriteFrame::rawRow(int y, std::span<const std::uint8_t>& out) const
{
    std::span<const std::uint8_t> row;
    if (!head.hasRawRows() || !rowBytes(y, row))
        return false;
    const std::uint64_t size = static_cast<std::uint64_t>(head.width) * static_cast<std::uint64_t>(head.bytesPerPixel());
    if (size > row.size())
        return false;
    out = row.first(static_cast<std::size_t>(size));
    return true;
}

bool SpriteFrame::checkRows() const
{
    if (!opened)
        return false;
    for (int y = 0; y < head.height; ++y) {
        std::span<const std::uint8_t> row;
        if (head.hasRawRows()) {
            if (!rawRow(y, row))
                return false;
        } else if (!forEachRun(y, [](const Run&) { return true; })) {
            return false;
        }
    }
    return true;
}

int hitTestRunLengthFrame(std::span<const std::uint8_t> bytes, int drawX, int drawY, int px, int py)
{
    SpriteFrame frame;
    if (!frame.open(bytes) || frame.header().hasRawRows())
        return 0;
    const BitmapFrameHeader& head = frame.header();
    const std::int64_t column = static_cast<std::int64_t>(head.originX) + px - drawX;
    const std::int64_t row = static_cast<std::int64_t>(head.originY) + py - drawY;
    if (column < 0 || column >= head.width || row < 0 || row >= head.height)
        return 0;
    int hit = 0;
    frame.forEachRun(static_cast<int>(row), [&](const SpriteFrame::Run& run) {
        if (column < run.start)
            return false;
        if (column < static_cast<std::int64_t>(run.start) + run.length) {
            hit = 1;
            return false;
        }
        return true;
    });
    return hit;
}
