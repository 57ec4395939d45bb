/*
 * Draws and measures byte strings that mix glyphs with control codes. print() moves the pen and
 * can change its font, while measure() follows the font codes on a local copy. The line functions
 * apply these two to the records in lines, whose positions are relative to the pen. centreIn()
 * measures the records and sets the pen so that a following printLines() draws them centred.
 */
#include "Gumps/TextPen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "Gumps/FontTable.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"

namespace {

// end is tested before the byte is read, so it may point just past readable memory.
bool atEnd(const char* p, const char* end)
{
    return (end && p >= end) || *p == 0;
}

} // namespace

// Without a canvas nothing is drawn but the pen still moves. A font set by code 12 stays in the
// pen afterwards, so it is looked up again for each byte.
void TextPen::print(const char* start, const char* end)
{
    if (!start)
        return;
    Canvas* canvas = gumps::currentCanvas;
    for (const char* p = start; !atEnd(p, end); ++p) {
        const int b = static_cast<unsigned char>(*p);
        const Font& f = FontTable::font(font);
        if (b >= 32) {
            if (b != ' ' && canvas) {
                const auto frame = f.glyph(b);
                if (!frame.empty())
                    canvas->drawSprite(frame, x, y);
            }
            x += f.charWidth(b);
            continue;
        }
        switch (b) {
        case 7:
        case 12:
            // An operand cut off by the end stops the print, so the skip below cannot step past
            // it.
            if (atEnd(p + 1, end))
                return;
            if (b == 12)
                font = static_cast<unsigned char>(p[1]);
            ++p;
            break;
        case 9:
            x += 4 * f.charWidth(' ');
            break;
        case 10:
            x = canvas ? canvas->clip.left : 0;
            y += f.lineHeight();
            break;
        case 11:
        case 13:
            x = canvas ? canvas->clip.left : 0;
            y = canvas ? canvas->clip.top : 0;
            break;
        default:
            gumps::logMessage("Invalid character encountered in print.");
            break;
        }
    }
}

// Longer output is cut to 1023 characters. Control codes in the formatted result take effect as in
// print().
void TextPen::printf(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    print(buffer);
}

void TextPen::printLines(int first, int last)
{
    printLinesInRange(first, last, -0x40000000, 0x40000000);
}

// top and bottom are compared with the records' own y, without the pen's. Stopping at the first
// record below bottom needs records in ascending y. The font is left as the last printed record
// set it.
void TextPen::printLinesInRange(int first, int last, int top, int bottom)
{
    if (!lines)
        return;
    const int savedX = x;
    const int savedY = y;
    first = std::max(first, 0);
    last = std::min(last, lines->recordCount());
    for (int i = first; i < last; ++i) {
        const LineRecord& record = lines->records[static_cast<std::size_t>(i)];
        if (record.y < top)
            continue;
        if (record.y > bottom)
            break;
        x = savedX + record.x;
        y = savedY + record.y;
        font = record.font;
        print(record.start, record.end);
    }
    x = savedX;
    y = savedY;
}

// With ascent 12 and height 16 the box runs from -12 to 4 around the baseline; a font switch can
// only enlarge it vertically.
Rect TextPen::measure(const char* start, const char* end) const
{
    int current = font;
    const Font* f = &FontTable::font(current);
    Rect box{0, -f->ascent(), 0, f->lineHeight() - f->ascent()};
    if (!start)
        return box;
    for (const char* p = start; !atEnd(p, end); ++p) {
        const int b = static_cast<unsigned char>(*p);
        if (b == 12 || b == 7) {
            if (atEnd(p + 1, end))
                break;
            if (b == 12) {
                current = static_cast<unsigned char>(p[1]);
                f = &FontTable::font(current);
                box.top = std::min(box.top, -f->ascent());
                box.bottom = std::max(box.bottom, f->lineHeight() - f->ascent());
            }
            ++p;
            continue;
        }
        if (b == 10 || b == 11 || b == 13)
            continue;
        box.right += f->charWidth(b);
    }
    return box;
}

// The box starts inside out so that the first record replaces every side; with no records it stays
// that way, so callers must check first.
Rect TextPen::measureLines(int first, int last) const
{
    Rect box{10000, 10000, -10000, -10000};
    if (!lines)
        return box;
    first = std::max(first, 0);
    last = std::min(last, lines->recordCount());
    for (int i = first; i < last; ++i) {
        const LineRecord& record = lines->records[static_cast<std::size_t>(i)];
        TextPen pen(record.font);
        Rect piece = pen.measure(record.start, record.end);
        piece.offset(record.x, record.y);
        box.left = std::min(box.left, piece.left);
        box.top = std::min(box.top, piece.top);
        box.right = std::max(box.right, piece.right);
        box.bottom = std::max(box.bottom, piece.bottom);
    }
    return box;
}

int TextPen::centreIn(int width)
{
    if (!lines || lines->records.empty())
        return 0;
    const Rect box = measureLines(0, lines->recordCount());
    // Subtracting box.left cancels the records' own indent: for width 200 and a box from 10 to
    // 110, x is 50 - 10 = 40 and the text starts at 50.
    x = (width - (box.right - box.left)) / 2 - box.left;
    y = -box.top;
    return box.bottom - box.top;
}
