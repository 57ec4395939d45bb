#pragma once
// A checked, read-only view of one stored frame: the BitmapFrameHeader, its row-offset table and
// its rows. Every offset and run length is tested against the frame's own bytes, which the view
// borrows and never outlives.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/BitmapFrameHeader.h"

class SpriteFrame {
public:
    // A run of a run-length row: length pixels from column start. A fill run repeats the one pixel
    // value at data; a copy run has length pixels at data (1 or 2 bytes each, little-endian).
    struct Run {
        std::int32_t start = 0;
        std::int32_t length = 0;
        bool fill = false;
        const std::uint8_t* data = nullptr;
    };

    // Reads the header and checks that the width and height are not negative and that the
    // row-offset table lies inside bytes; the rows themselves are checked by checkRows. False
    // leaves the view closed.
    bool open(std::span<const std::uint8_t> bytes);
    bool isOpen() const { return opened; }
    // True when every row lies inside the frame: raw rows hold width pixels; run-length rows' runs
    // add up exactly to the width without overrunning it or the frame's bytes.
    bool checkRows() const;

    const BitmapFrameHeader& header() const { return head; }
    std::span<const std::uint8_t> bytes() const { return frame; }

    // The width pixels of raw row y (0 <= y < height); false when the row lies outside the frame.
    bool rawRow(int y, std::span<const std::uint8_t>& out) const;

    // Walks run-length row y (0 <= y < height) from its start, calling visit(const Run&) for each
    // run; visit answers false to stop early. False when the row is raw or its runs leave the
    // frame's bytes or overrun the width before it is complete; the runs read before that fault
    // have been visited.
    template <class Visit>
    bool forEachRun(int y, Visit&& visit) const;

private:
    // The bytes of row y from its start to the end of the frame; false when the start lies
    // outside the frame.
    bool rowBytes(int y, std::span<const std::uint8_t>& out) const;

    std::span<const std::uint8_t> frame;
    BitmapFrameHeader head;
    bool opened = false;
};

// 1 when the point (px, py) lies on a pixel written by a run of the run-length frame drawn with its
// origin at (drawX, drawY); 0 on a skipped pixel, outside the frame, for raw frames and for rows
// that cannot be read. Fill runs and pixel sizes follow the frame's flags as drawing does.
int hitTestRunLengthFrame(std::span<const std::uint8_t> frame, int drawX, int drawY, int px, int py);

template <class Visit>
bool SpriteFrame::forEachRun(int y, Visit&& visit) const
{
    std::span<const std::uint8_t> row;
    if (head.hasRawRows() || !rowBytes(y, row))
        return false;
    const std::int64_t width = head.width;
    const std::size_t pixelSize = static_cast<std::size_t>(head.bytesPerPixel());
    const bool fillRuns = head.hasFillRuns();
    std::size_t at = 0;
    std::int64_t column = 0;
    while (column < width) {
        if (at >= row.size())
            return false;
        column += row[at++];
        if (column >= width)
            return column == width;   // a skip that reaches the width ends the row
        if (at >= row.size())
            return false;
        const std::uint8_t code = row[at++];
        const bool fill = fillRuns && (code & 1) != 0;
        const std::int64_t length = fillRuns ? (code >> 1) : code;
        const std::size_t dataSize = fill ? pixelSize : static_cast<std::size_t>(length) * pixelSize;
        if (column + length > width || row.size() - at < dataSize)
            return false;
        const Run run{static_cast<std::int32_t>(column), static_cast<std::int32_t>(length), fill, row.data() + at};
        if (!visit(run))
            return true;
        at += dataSize;
        column += length;
    }
    return true;
}
