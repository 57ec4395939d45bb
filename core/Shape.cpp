#include "core/Shape.h"

#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"
#include "core/SpriteFrame.h"
#include "core/detail/LittleEndian.h"

bool Shape::isTransparentAt(std::span<const std::uint8_t> bitmap, int x, int y, int frameIndex)
{
    const std::span<const std::uint8_t> bytes = BitmapHeader::findFrame(bitmap, frameIndex);
    SpriteFrame frame;
    if (!frame.open(bytes))
        return false;
    const BitmapFrameHeader& head = frame.header();
    if (head.isOpaque())
        return false;
    if (x < 0 || y < 0 || x >= head.width || y >= head.height)
        return true;

    if (!head.hasRawRows()) {
        bool covered = false;
        const bool readable = frame.forEachRun(y, [&](const SpriteFrame::Run& run) {
            if (x < run.start)
                return false;
            covered = x < static_cast<std::int64_t>(run.start) + run.length;
            return !covered;
        });
        return readable && !covered;
    }

    const std::uint64_t pixelSize = static_cast<std::uint64_t>(head.bytesPerPixel());
    const std::uint64_t at = BitmapFrameHeader::Size + static_cast<std::uint64_t>(head.height) * 4 +
                             (static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(head.width) + x) * pixelSize;
    if (at + pixelSize > bytes.size())
        return false;
    if (pixelSize == 1)
        return bytes[at] == BitmapFrameHeader::TransparentIndex;
    return (detail::loadU16(bytes, at) & 0x8000) == 0;
}
