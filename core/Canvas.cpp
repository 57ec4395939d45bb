/*
 * Draws lines, rectangles, single pixels, copies and stored sprite frames into a block of 8-bit or
 * 16-bit pixels that is either allocated here or borrowed. create has to succeed first; on a
 * released canvas the drawing calls change nothing. Lines pass through walkLine and sprites
 * through drawFrame and drawFrameRows, in both cases cut to drawableArea beforehand, so the inner
 * loops write without bounds checks. Colour arguments are palette indices, which a 16-bit canvas
 * converts through colourTable or paletteColour. The palette, the shifts and that table therefore
 * have to be kept in step.
 */
#include "core/Canvas.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "core/SpriteFrame.h"

namespace {

constexpr std::uint16_t Mask565[3] = {0xF800, 0x07E0, 0x001F};
constexpr std::uint16_t Mask555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr std::uint16_t TransparencyBit = 0x8000;
constexpr int UnmarkedIndex = 254;   // the one 5-5-5 table entry without the transparency bit

// Pixel memory may be borrowed and unaligned: 16-bit pixels go through memcpy.
inline void store16(std::uint8_t* at, std::uint16_t value)
{
    std::memcpy(at, &value, sizeof value);
}

inline std::uint16_t load16(const std::uint8_t* at)
{
    std::uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

bool isEmpty(const Rect& r)
{
    return r.right < r.left || r.bottom < r.top;
}

// Orders the ends so that a rises, then cuts the segment to low <= a <= high, moving b along the
// line (products in 128 bits, quotients truncated toward zero). False when it lies wholly outside.
bool cutAlong(std::int64_t& a1, std::int64_t& b1, std::int64_t& a2, std::int64_t& b2, std::int64_t low,
              std::int64_t high)
{
    using Wide = __int128;
    // Rising order means a2 can only exceed high and a1 can only fall below low, so one test for
    // each end is enough.
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    if (a2 < low || a1 > high)
        return false;
    // Neither division can be by zero: a cut is made only when one end lies beyond a limit and the
    // other does not, so a1 and a2 differ. For a from -10 to 10 and b from 0 to 20, low = 0 moves
    // b1 to 0 + 10 * 20 / 20 = 10.
    if (a2 > high) {
        b2 = b1 + static_cast<std::int64_t>(Wide(high - a1) * (b2 - b1) / (a2 - a1));
        a2 = high;
    }
    if (a1 < low) {
        b1 = b1 + static_cast<std::int64_t>(Wide(low - a1) * (b2 - b1) / (a2 - a1));
        a1 = low;
    }
    return true;
}

// Clips the line to area (inclusive, on the canvas, not empty) and calls plot(x, y) once for each
// of its pixels, walking from its left end.
template <class Plot>
void walkLine(const Rect& area, int ix1, int iy1, int ix2, int iy2, Plot&& plot)
{
    std::int64_t x1 = ix1, y1 = iy1, x2 = ix2, y2 = iy2;
    if (std::max(y1, y2) < area.top || std::min(y1, y2) > area.bottom)
        return;
    // The second call swaps the roles of x and y. It moves x only between two ends that already
    // lie within the columns, so the result satisfies both limits.
    if (!cutAlong(x1, y1, x2, y2, area.left, area.right) || !cutAlong(y1, x1, y2, x2, area.top, area.bottom))
        return;
    // The row cut may have ordered the ends by y, so left-to-right order is restored. As the
    // column cut had already sorted them by x, a line covers the same pixels whichever end the
    // caller names first; xorLine can thus be undone with the ends exchanged.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }

    int x = static_cast<int>(x1);
    int y = static_cast<int>(y1);
    const int dx = static_cast<int>(x2 - x1);
    const int dy = static_cast<int>(y2 >= y1 ? y2 - y1 : y1 - y2);
    const int yStep = y2 >= y1 ? 1 : -1;
    if (dy == 0) {
        for (int i = 0; i <= dx; ++i)
            plot(x + i, y);
    } else if (dx == 0) {
        for (int i = 0; i <= dy; ++i)
            plot(x, y + i * yStep);
    } else if (dx < dy) {
        // Steep lines advance one row per pixel, and error collects dx until it amounts to a whole
        // column. Starting at half of dy centres the steps, and the last pixel falls exactly on
        // the far end.
        int error = dy / 2;
        for (int i = 0; i <= dy; ++i) {
            plot(x, y);
            error += dx;
            if (error >= dy) {
                error -= dy;
                ++x;
            }
            y += yStep;
        }
    } else {
        // The same scheme with the axes exchanged. From (0,0) to (4,2) error starts at 2 and the
        // pixels are (0,0), (1,1), (2,1), (3,2) and (4,2).
        int error = dx / 2;
        for (int i = 0; i <= dx; ++i) {
            plot(x, y);
            ++x;
            if (error + dy >= dx) {
                error = error + dy - dx;
                y += yStep;
            } else {
                error += dy;
            }
        }
    }
}

// Draws the visible part of a checked frame onto a canvas of DstBytes per pixel from pixels of
// SrcBytes per pixel. colourTable maps indices for 8-bit frames on 16-bit canvases.
template <int DstBytes, int SrcBytes>
void drawFrameRows(Canvas& canvas, const SpriteFrame& frame, std::int64_t left, std::int64_t top, const Rect& area,
                   const std::uint16_t* colourTable)
{
    const BitmapFrameHeader& head = frame.header();
    // Rows and columns are half-open ranges within the frame. With left = -3, a width of 20 and an
    // area of columns 0 to 9, firstCol is 3 and endCol is 9 + 3 + 1 = 13, so frame columns 3 to 12
    // land on canvas columns 0 to 9. The narrowing to int relies on drawFrame having rejected
    // frames wholly outside the area.
    const int firstRow = static_cast<int>(std::max<std::int64_t>(0, area.top - top));
    const int endRow = static_cast<int>(std::min<std::int64_t>(head.height, area.bottom - top + 1));
    const int firstCol = static_cast<int>(std::max<std::int64_t>(0, area.left - left));
    const int endCol = static_cast<int>(std::min<std::int64_t>(head.width, area.right - left + 1));
    const std::uint32_t key = SrcBytes == 1 ? BitmapFrameHeader::TransparentIndex : head.colourKey();
    const bool keyed = !head.isOpaque();
    // Stored pixels are little-endian, so whole stretches can be copied only when the sizes agree
    // and the host has the same byte order; otherwise each pixel goes through source and put.
    constexpr bool byteCopy = DstBytes == SrcBytes && std::endian::native == std::endian::little;

    auto source = [](const std::uint8_t* at) -> std::uint32_t {
        if constexpr (SrcBytes == 2)
            return static_cast<std::uint32_t>(at[0] | (at[1] << 8));
        else
            return at[0];
    };
    auto put = [&](std::uint8_t* at, std::uint32_t value) {
        if constexpr (DstBytes == 1)
            *at = static_cast<std::uint8_t>(value);
        else if constexpr (SrcBytes == 1)
            store16(at, colourTable[value]);
        else
            store16(at, static_cast<std::uint16_t>(value));
    };

    for (int r = firstRow; r < endRow; ++r) {
        // Column c of the frame is canvas pixel rowBase + c; visible columns give indices on the canvas.
        const std::int64_t rowBase = (top + r) * canvas.pitch + left;
        auto at = [&](int c) { return canvas.pixels + (rowBase + c) * DstBytes; };
        if (head.hasRawRows()) {
            std::span<const std::uint8_t> row;
            frame.rawRow(r, row);
            // A row with a colour key has to be tested pixel by pixel, so the block copy is left
            // to opaque frames.
            if (!keyed && byteCopy) {
                std::memcpy(at(firstCol), row.data() + firstCol * SrcBytes,
                            static_cast<std::size_t>(endCol - firstCol) * DstBytes);
                continue;
            }
            for (int c = firstCol; c < endCol; ++c) {
                const std::uint32_t value = source(row.data() + c * SrcBytes);
                if (!keyed || value != key)
                    put(at(c), value);
            }
            continue;
        }
        // Run pixels are written without comparing them to the key; that test belongs to raw rows
        // alone.
        frame.forEachRun(r, [&](const SpriteFrame::Run& run) {
            if (run.start >= endCol)
                return false;
            const int from = std::max(run.start, firstCol);
            const int to = std::min(run.start + run.length, endCol);
            if (run.fill) {
                const std::uint32_t value = source(run.data);
                for (int c = from; c < to; ++c)
                    put(at(c), value);
            } else if (byteCopy) {
                // A run ending left of firstCol gives from > to. Without this test the negative
                // length would turn into a huge size_t.
                if (from < to)
                    std::memcpy(at(from), run.data + (from - run.start) * SrcBytes,
                                static_cast<std::size_t>(to - from) * DstBytes);
            } else {
                for (int c = from; c < to; ++c)
                    put(at(c), source(run.data + (c - run.start) * SrcBytes));
            }
            return true;
        });
    }
}

} // namespace

Canvas::Canvas() = default;

Canvas::~Canvas()
{
    Canvas::release();
}

int Canvas::create(int newWidth, int newHeight, int newBitsPerPixel, void* newPixels, int use565)
{
    // Releasing first means that a refused or failed call leaves an empty canvas, not the previous
    // picture.
    release();
    if (newWidth < 1 || newHeight < 1 || (newBitsPerPixel != 8 && newBitsPerPixel != 16))
        return 0;
    const int newBytesPerPixel = newBitsPerPixel / 8;
    if (newPixels) {
        // Borrowed memory stays the lender's: release does not delete it. It has to hold newWidth
        // * newHeight pixels without gaps between rows, since pitch is set to the width and counts
        // pixels, not bytes.
        pixels = static_cast<std::uint8_t*>(newPixels);
        ownsPixels = 0;
    } else {
        // Computed in 64 bits because the product can exceed an int: 50000 x 50000 pixels of 2
        // bytes need 5,000,000,000 bytes.
        const std::uint64_t size = static_cast<std::uint64_t>(newWidth) * static_cast<std::uint64_t>(newHeight) *
                                   static_cast<std::uint64_t>(newBytesPerPixel);
        pixels = new (std::nothrow) std::uint8_t[size]();
        if (!pixels)
            return 0;
        ownsPixels = 1;
    }
    width = newWidth;
    height = newHeight;
    pitch = newWidth;
    bitsPerPixel = newBitsPerPixel;
    bytesPerPixel = newBytesPerPixel;
    clip = Rect(0, 0, newWidth - 1, newHeight - 1);
    stateFlags |= 1;
    if (newBitsPerPixel > 15) {
        const std::uint16_t* masks = use565 ? Mask565 : Mask555;
        redMask = masks[0];
        greenMask = masks[1];
        blueMask = masks[2];
        redShift = use565 ? 11 : 10;
        greenShift = 5;
        blueShift = 0;
        // Has to follow the shifts and bytesPerPixel, which the table is built from. A palette set
        // before create is picked up here, as release leaves the palette alone.
        buildColourTable();
    }
    return 1;
}

void Canvas::buildColourTable()
{
    if (bytesPerPixel != 2)
        return;
    if (!colourTable)
        colourTable = std::make_unique<std::uint16_t[]>(PaletteSize);
    // Six green bits in the middle put the upper five-bit field at bit 11, five put it at bit 10.
    // Taking the larger shift makes the test hold with red or blue on top.
    const bool sixGreenBits = std::max(redShift, blueShift) == 11;
    for (int i = 0; i < PaletteSize; ++i) {
        std::uint16_t value = paletteColour(i);
        // Pure red is 0x7C00 in 5-5-5 and enters the table as 0xFC00. In 5-6-5 bit 15 belongs to a
        // colour field, so entries stay unmarked there and red remains 0xF800.
        if (!sixGreenBits && i != UnmarkedIndex)
            value |= TransparencyBit;
        colourTable[i] = value;
    }
}

void Canvas::release()
{
    // Must run before the fields below are reset, since both conditions and the pointer are needed
    // to free the memory.
    if (ownsPixels && (stateFlags & 1))
        delete[] pixels;
    colourTable.reset();
    pixels = nullptr;
    width = height = 0;
    bitsPerPixel = bytesPerPixel = 0;
    pitch = 0;
    ownsPixels = 0;
    stateFlags = 0;
    // An empty clip, with right below left.
    clip = Rect(0, 0, -1, -1);
}

// A memory canvas needs no preparing; a derived canvas may give the call a meaning.
void Canvas::prepare(int) {}

int Canvas::setPalette(const win::PALETTEENTRY* entries)
{
    if (!entries)
        return 0;
    std::copy(entries, entries + PaletteSize, palette);
    // Pixels already on a 16-bit canvas keep their old colours, while later lines and 8-bit
    // sprites use the new table. On an 8-bit canvas the call returns at once, because its pixels
    // are indices.
    buildColourTable();
    return 1;
}

void Canvas::clear(int colour)
{
    if (!pixels)
        return;
    // The whole canvas is filled whatever the clip. Treating it as one run of width * height
    // pixels relies on pitch being equal to width.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytesPerPixel == 1) {
        std::memset(pixels, colour & 0xFF, count);
        return;
    }
    // paletteColour gives the plain packed value, without the transparency bit that a 5-5-5
    // colourTable adds; fillRect and putPixel write the same plain value.
    const std::uint16_t value = paletteColour(colour);
    for (std::size_t i = 0; i < count; ++i)
        store16(pixels + i * 2, value);
}

void Canvas::drawRect(int x1, int y1, int x2, int y2, int colour)
{
    // Both corners are inclusive, and each edge is clipped by itself, so a rectangle partly
    // outside keeps its visible edges. Corner pixels are written twice, which is harmless for a
    // plain store but would cancel out with xor.
    drawLine(x1, y1, x1, y2, colour);
    drawLine(x2, y1, x2, y2, colour);
    drawLine(x1, y1, x2, y1, colour);
    drawLine(x1, y2, x2, y2, colour);
}

void Canvas::fillRect(int x1, int y1, int x2, int y2, int colour)
{
    if (x1 > x2 || y1 > y2)
        return;
    if (x1 > clip.right || x2 < clip.left || y1 > clip.bottom || y2 < clip.top)
        return;
    // The clip may reach beyond the canvas, so the limits for writing come from drawableArea and
    // not from clip itself.
    const Rect area = drawableArea();
    const int left = std::max(x1, area.left);
    const int right = std::min(x2, area.right);
    const int top = std::max(y1, area.top);
    const int bottom = std::min(y2, area.bottom);
    if (right < left || bottom < top)
        return;
    const std::size_t count = static_cast<std::size_t>(right - left + 1);
    if (bytesPerPixel == 1) {
        for (int y = top; y <= bottom; ++y)
            std::memset(pixels + static_cast<std::size_t>(y) * pitch + left, colour & 0xFF, count);
        return;
    }
    const std::uint16_t value = paletteColour(colour);
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* row = pixels + (static_cast<std::size_t>(y) * pitch + left) * 2;
        for (std::size_t i = 0; i < count; ++i)
            store16(row + i * 2, value);
    }
}

void Canvas::drawLine(int x1, int y1, int x2, int y2, int colour)
{
    if (bytesPerPixel == 2) {
        drawLine16(x1, y1, x2, y2, colour);
        return;
    }
    const Rect area = drawableArea();
    if (bytesPerPixel != 1 || isEmpty(area))
        return;
    const std::uint8_t index = static_cast<std::uint8_t>(colour);
    walkLine(area, x1, y1, x2, y2, [&](int x, int y) { pixels[static_cast<std::size_t>(y) * pitch + x] = index; });
}

void Canvas::drawLine16(int x1, int y1, int x2, int y2, int colour)
{
    const Rect area = drawableArea();
    if (bytesPerPixel != 2 || !colourTable || isEmpty(area))
        return;
    // The mask keeps the index within the table: colour 256 selects entry 0 and -1 entry 255.
    const std::uint16_t value = colourTable[colour & 0xFF];
    walkLine(area, x1, y1, x2, y2,
             [&](int x, int y) { store16(pixels + (static_cast<std::size_t>(y) * pitch + x) * 2, value); });
}

void Canvas::xorLine(int x1, int y1, int x2, int y2, int value)
{
    const Rect area = drawableArea();
    if (isEmpty(area))
        return;
    // value is combined with the raw pixel and is not looked up in the palette. walkLine visits
    // each pixel once, so drawing the same line again with the same value and clip restores the
    // picture.
    if (bytesPerPixel == 1) {
        walkLine(area, x1, y1, x2, y2,
                 [&](int x, int y) { pixels[static_cast<std::size_t>(y) * pitch + x] ^= static_cast<std::uint8_t>(value); });
    } else if (bytesPerPixel == 2) {
        walkLine(area, x1, y1, x2, y2, [&](int x, int y) {
            std::uint8_t* at = pixels + (static_cast<std::size_t>(y) * pitch + x) * 2;
            store16(at, static_cast<std::uint16_t>(load16(at) ^ value));
        });
    }
}

void Canvas::drawEvenRowLine(int x1, int y1, int x2, int y2, int colour)
{
    const Rect area = drawableArea();
    if (isEmpty(area))
        return;
    // Rows are on the canvas, so y & ~1 is too.
    if (bytesPerPixel == 1) {
        // Each odd row is folded onto the even row above it: y = 7 writes to row 6, as y = 6 does.
        // A steep line can therefore store the same pixel twice, with the same value.
        const std::uint8_t index = static_cast<std::uint8_t>(colour);
        walkLine(area, x1, y1, x2, y2,
                 [&](int x, int y) { pixels[static_cast<std::size_t>(y & ~1) * pitch + x] = index; });
    } else if (bytesPerPixel == 2 && colourTable) {
        const std::uint16_t value = colourTable[colour & 0xFF];
        walkLine(area, x1, y1, x2, y2,
                 [&](int x, int y) { store16(pixels + (static_cast<std::size_t>(y & ~1) * pitch + x) * 2, value); });
    }
}

void Canvas::plot(int x, int y, int colour)
{
    putPixel(x, y, colour);
}

void Canvas::putPixel(int x, int y, int colour)
{
    // Coordinates count from the clip's top left corner: with clip.left = 10, x = 5 is canvas
    // column 15. The limits tested are those of the canvas, and the sums are 64-bit so that large
    // arguments cannot wrap.
    const std::int64_t px = static_cast<std::int64_t>(clip.left) + x;
    const std::int64_t py = static_cast<std::int64_t>(clip.top) + y;
    if (!pixels || px < 0 || py < 0 || px >= width || py >= height)
        return;
    const std::size_t at = static_cast<std::size_t>(py) * pitch + static_cast<std::size_t>(px);
    if (bytesPerPixel == 1)
        pixels[at] = static_cast<std::uint8_t>(colour);
    else
        store16(pixels + at * 2, paletteColour(colour));
}

std::int16_t Canvas::getPixel(int x, int y)
{
    // Coordinates here count from the canvas's own corner, not the clip's as in putPixel. Outside
    // the canvas the result is 0, which a pixel inside can give as well.
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const std::size_t at = (static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)) * bytesPerPixel;
    return static_cast<std::int8_t>(pixels[at]);
}

// A memory canvas's pixels are always at hand: nothing to begin, 0.
int Canvas::beginAccess()
{
    return 0;
}

std::uint8_t* Canvas::getPixels()
{
    return pixels;
}

// Nothing was begun, so nothing to end: 1.
int Canvas::endAccess()
{
    return 1;
}

void Canvas::copyTo(Canvas& destination, int x, int y, const Rect* sourceRect) const
{
    if (!pixels || !destination.pixels)
        return;
    // There is no conversion from 16-bit colours back to palette indices, so this pairing copies
    // nothing.
    if (bytesPerPixel == 2 && destination.bytesPerPixel == 1)
        return;
    const Rect requested = sourceRect ? *sourceRect : clip;
    const Rect area = drawableArea();
    // The source is cut first, and x, y then receives the first pixel that remains: a requested
    // left of -5 in an area starting at 0 puts column 0 at x.
    std::int64_t srcLeft = std::max(requested.left, area.left);
    std::int64_t srcTop = std::max(requested.top, area.top);
    const std::int64_t srcRight = std::min(requested.right, area.right);
    const std::int64_t srcBottom = std::min(requested.bottom, area.bottom);
    if (srcRight < srcLeft || srcBottom < srcTop)
        return;

    const Rect target = destination.drawableArea();
    std::int64_t dstLeft = x;
    std::int64_t dstTop = y;
    // The far edges are fixed before the near ones are cut, so cutting shortens the copy instead
    // of shifting it. Ten source columns 0 to 9 at x = -4 give dstRight = 5; srcLeft then becomes
    // 4, and columns 4 to 9 land on 0 to 5.
    std::int64_t dstRight = dstLeft + (srcRight - srcLeft);
    std::int64_t dstBottom = dstTop + (srcBottom - srcTop);
    if (dstLeft < target.left) {
        srcLeft += target.left - dstLeft;
        dstLeft = target.left;
    }
    if (dstTop < target.top) {
        srcTop += target.top - dstTop;
        dstTop = target.top;
    }
    dstRight = std::min<std::int64_t>(dstRight, target.right);
    dstBottom = std::min<std::int64_t>(dstBottom, target.bottom);
    if (dstRight < dstLeft || dstBottom < dstTop)
        return;

    const std::size_t columns = static_cast<std::size_t>(dstRight - dstLeft + 1);
    const std::int64_t rows = dstBottom - dstTop + 1;
    auto sourceRow = [&](std::int64_t r) {
        return pixels + ((srcTop + r) * pitch + srcLeft) * bytesPerPixel;
    };
    auto destinationRow = [&](std::int64_t r) {
        return destination.pixels + ((dstTop + r) * destination.pitch + dstLeft) * destination.bytesPerPixel;
    };

    if (bytesPerPixel == destination.bytesPerPixel) {
        // A copy within one canvas to lower rows runs bottom-up so no source row is overwritten first.
        const bool bottomUp = &destination == this && dstTop > srcTop;
        for (std::int64_t i = 0; i < rows; ++i) {
            const std::int64_t r = bottomUp ? rows - 1 - i : i;
            // memmove also covers source and destination overlapping within one row. Pixels of
            // equal size are copied as they are, without converting between palettes or masks.
            std::memmove(destinationRow(r), sourceRow(r), columns * bytesPerPixel);
        }
        return;
    }

    // What remains is 8-bit to 16-bit. The table combines the source's palette with the
    // destination's shifts, so the destination's own palette has no influence.
    std::uint16_t convert[PaletteSize];
    for (int i = 0; i < PaletteSize; ++i)
        convert[i] = destination.packColour(palette[i].peRed, palette[i].peGreen, palette[i].peBlue);
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::uint8_t* from = sourceRow(r);
        std::uint8_t* to = destinationRow(r);
        for (std::size_t c = 0; c < columns; ++c)
            store16(to + c * 2, convert[from[c]]);
    }
}

int Canvas::drawSprite(std::span<const std::uint8_t> bytes, int x, int y)
{
    SpriteFrame frame;
    if (!frame.open(bytes))
        return SpriteRefused;
    // 8-bit frames suit both depths, but a 16-bit frame needs a 16-bit canvas. drawFrame relies on
    // this when it treats each frame on an 8-bit canvas as 8-bit.
    if (bytesPerPixel != 2 && frame.header().bytesPerPixel() == 2)
        return SpriteRefused;
    return drawFrame(frame, x, y);
}

int Canvas::drawSprite16(std::span<const std::uint8_t> bytes, int x, int y)
{
    SpriteFrame frame;
    if (!frame.open(bytes) || bytesPerPixel != 2 || frame.header().bytesPerPixel() != 2)
        return SpriteRefused;
    return drawFrame(frame, x, y);
}

int Canvas::drawSprite8To16(std::span<const std::uint8_t> bytes, int x, int y)
{
    SpriteFrame frame;
    if (!frame.open(bytes) || bytesPerPixel != 2 || frame.header().bytesPerPixel() != 1)
        return SpriteRefused;
    return drawFrame(frame, x, y);
}

int Canvas::drawFrame(const SpriteFrame& frame, int x, int y)
{
    // Rows are checked before the position, so a frame with bad rows is refused even where it
    // would lie outside, and drawFrameRows reads checked rows only.
    if (!frame.checkRows())
        return SpriteRefused;
    const BitmapFrameHeader& head = frame.header();
    const Rect area = drawableArea();
    // 64-bit, as x - originX can leave the range of int when both are large.
    const std::int64_t left = static_cast<std::int64_t>(x) - head.originX;
    const std::int64_t top = static_cast<std::int64_t>(y) - head.originY;
    if (isEmpty(area) || head.width == 0 || head.height == 0 || left > area.right ||
        left + head.width - 1 < area.left || top > area.bottom || top + head.height - 1 < area.top)
        return SpriteOutside;

    const bool frame16 = head.bytesPerPixel() == 2;
    if (bytesPerPixel == 1)
        drawFrameRows<1, 1>(*this, frame, left, top, area, nullptr);
    else if (frame16)
        drawFrameRows<2, 2>(*this, frame, left, top, area, nullptr);
    else if (colourTable)
        drawFrameRows<2, 1>(*this, frame, left, top, area, colourTable.get());
    else
        return SpriteRefused;
    return SpriteDrawn;
}

std::uint16_t Canvas::packColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const
{
    // Red (255, 128, 0) shows the difference: with six green bits 128 >> 2 = 32 gives 0xFC00 in
    // 5-6-5, with five 128 >> 3 = 16 gives 0x7E00 in 5-5-5.
    const int greenLoss = std::max(redShift, blueShift) == 11 ? 2 : 3;
    return static_cast<std::uint16_t>(((red >> 3) << redShift) | ((green >> greenLoss) << greenShift) |
                                      ((blue >> 3) << blueShift));
}

void Canvas::setShiftsFromMasks()
{
    // A shift is the number of zero bits below the mask, 10 for 0x7C00. A zero mask is caught
    // because countr_zero would return 16 for it. colourTable still holds values for the old
    // shifts until buildColourTable runs.
    auto shiftOf = [](std::uint16_t mask) { return mask ? std::countr_zero(mask) : 0; };
    redShift = shiftOf(redMask);
    greenShift = shiftOf(greenMask);
    blueShift = shiftOf(blueMask);
}

Rect Canvas::drawableArea() const
{
    // Bounds are inclusive. The result is either empty or wholly on the canvas, which is what
    // allows callers to index pixels directly once they have ruled out the empty case.
    Rect area(std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, width - 1),
              std::min(clip.bottom, height - 1));
    if (width <= 0 || height <= 0)
        return Rect(0, 0, -1, -1);
    return area;
}

std::uint16_t Canvas::paletteColour(int index) const
{
    const win::PALETTEENTRY& entry = palette[index & 0xFF];
    return packColour(entry.peRed, entry.peGreen, entry.peBlue);
}
