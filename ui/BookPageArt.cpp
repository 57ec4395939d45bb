/*
 * Chooses the background picture of a page, draws stored bitmaps on the current canvas and packs a
 * finished canvas back into the stored bitmap layout. The journal and the spellbook choose by
 * section and spread, other books by mode and page side. Both drawing functions do nothing without
 * a current canvas, and drawBitmap() passes the bytes it reads to drawBitmapBytes().
 */
#include "ui/BookPageArt.h"

#include <bit>
#include <cstring>

#include "Gumps/GumpLibrary.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "core/detail/LittleEndian.h"
#include "ui/HudElement.h"
#include "ui/JournalBook.h"

namespace {

// The single frame starts after the 16-byte header and one 8-byte entry holding its offset and
// size.
constexpr std::uint32_t FrameOffset = 24;
constexpr std::uint32_t FrameHeaderSize = 20;

// Rounds up, because bit_width is taken of value - 1: 256 gives 8 and 257 gives 9. Values of 1 or
// less give 0.
std::uint32_t log2Of(int value)
{
    return value <= 1 ? 0 : std::uint32_t(std::bit_width(unsigned(value - 1)));
}

// Left and right backgrounds; `later` on spreads after the first where they differ.
struct SectionArt {
    int left, right, laterLeft, laterRight;
};

SectionArt journalArt(int section)
{
    switch (section) {
    case 0: return {3699, 3715, 3699, 3715};
    case 1: return {574, 575, 574, 575};
    case 2: return {576, 577, 578, 578};
    case 3: return {3773, 3777, 3773, 3777};
    case 4: return {579, 580, 580, 580};
    case 5: return {581, 582, 581, 582};
    case 6: return {3773, 583, 583, 583};
    case 7: return {582, 582, 582, 582};
    case 8: return {584, 584, 584, 584};
    default: return {3699, 3715, 3699, 3715};
    }
}

SectionArt spellbookArt(int section, int leftPage)
{
    static constexpr int circles[9] = {592, 7379, 7380, 7381, 7382, 7383, 7384, 7385, 7386};
    switch (section) {
    case 1: {
        // Each spread of two pages has its own left picture: leftPage 4 gives spread 2 and picture
        // 7380. A spread past the ninth falls back to 592.
        const int spread = leftPage / 2;
        const int left = spread >= 0 && spread < 9 ? circles[spread] : 592;
        return {left, 593, left, 593};
    }
    case 2: return {594, 594, 594, 594};
    case 3: return {595, 3777, 595, 3777};
    case 4: return {603, 596, 603, 596};
    case 5: return {3773, 3773, 3773, 3773};
    default: return {590, 591, 590, 591};
    }
}

} // namespace

int BookPageArt::background(int bookKind, int mode, int section, int leftPage, int index)
{
    if (bookKind >= 2 || bookKind < 0) {
        if (mode == JournalBook::ScrollMode || mode == JournalBook::BuyMode || mode == JournalBook::SellMode)
            return JournalBook::SinglePage;
        if (mode == JournalBook::SmallPageMode)
            return JournalBook::SmallPage;
        return index == 0 ? JournalBook::LeafBack : JournalBook::LeafFront;
    }
    const SectionArt art = bookKind == JournalBook::Journal ? journalArt(section) : spellbookArt(section, leftPage);
    // A leftPage of 0 or below counts as the section's first spread; in journal section 2 the left
    // page is then 576, and 578 on later spreads.
    const bool first = leftPage <= 0;
    if (index == 0)
        return first ? art.left : art.laterLeft;
    return first ? art.right : art.laterRight;
}

void BookPageArt::drawBitmap(int number, int x, int y)
{
    // Tested before the read, so no bitmap is fetched when there is nothing to draw on.
    if (gumps::currentCanvas)
        drawBitmapBytes(gumps::readBitmap(number), x, y);
}

void BookPageArt::drawBitmapBytes(const std::vector<std::uint8_t>& bitmap, int x, int y)
{
    Canvas* canvas = gumps::currentCanvas;
    if (!canvas)
        return;
    const auto frame = HudElement::frameOf(bitmap, 0);
    if (!frame.empty())
        canvas->drawSprite(frame, x, y);
}

std::vector<std::uint8_t> BookPageArt::bitmapFromCanvas(const Canvas& canvas)
{
    const int width = canvas.width;
    const int height = canvas.height;
    const int bytes = canvas.bytesPerPixel;
    // Frame formats exist here for 1 and 2 bytes per pixel; other depths, empty sizes and missing
    // pixels give an empty vector.
    if (width <= 0 || height <= 0 || (bytes != 1 && bytes != 2) || !canvas.pixels)
        return {};
    const std::size_t rowBytes = std::size_t(width) * std::size_t(bytes);
    // Offsets inside the frame count from the frame's start, not the bitmap's. For 256 x 256 at 1
    // byte per pixel, the rows start at 20 + 256 x 4 = 1044 and the frame takes 1044 + 65536 =
    // 66580 bytes.
    const std::uint32_t rowsStart = FrameHeaderSize + std::uint32_t(height) * 4;
    const std::uint32_t frameSize = rowsStart + std::uint32_t(rowBytes * std::size_t(height));
    std::vector<std::uint8_t> bitmap(FrameOffset + frameSize, 0);
    std::uint8_t* p = bitmap.data();
    detail::storeU16(p + 0, std::uint16_t(width));
    detail::storeU16(p + 4, std::uint16_t(height));
    detail::storeU16(p + 8, 1);
    // The width's log2 sits from bit 12 and the height's from bit 16, so 256 x 256 packs to
    // 0x88000.
    detail::storeU32(p + 12, log2Of(width) << 12 | log2Of(height) << 16);
    detail::storeU32(p + 16, FrameOffset);
    detail::storeU32(p + 20, frameSize);
    std::uint8_t* frame = p + FrameOffset;
    detail::storeU32(frame + 0, bytes == 1 ? Frame8 : Frame16);
    detail::storeU32(frame + 4, std::uint32_t(width));
    detail::storeU32(frame + 8, std::uint32_t(height));
    for (int y = 0; y < height; ++y) {
        const std::uint32_t offset = rowsStart + std::uint32_t(rowBytes) * std::uint32_t(y);
        detail::storeU32(frame + FrameHeaderSize + 4 * std::size_t(y), offset);
        // The pitch counts pixels, hence the factor of bytes. Rows are stored without the canvas's
        // padding, so source and target strides can differ.
        std::memcpy(frame + offset, canvas.pixels + std::size_t(y) * std::size_t(canvas.pitch) * std::size_t(bytes), rowBytes);
    }
    return bitmap;
}
