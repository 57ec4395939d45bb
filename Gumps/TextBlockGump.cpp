/*
 * Breaks private copies of the strings into line records once, at construction, and afterwards
 * works only with the range from first to last. showPage() changes that range and draw() prints
 * it, but the rectangle follows only when layout() measures the range again.
 */
#include "Gumps/TextBlockGump.h"

#include <cstring>

#include "Gumps/LineBreaker.h"

TextBlockGump::TextBlockGump(const GumpId& identity, Gump* parentGump, int font, const char* const* strings, int stringCount,
                             const Rect* columns, int columnCount, const TextRegion* exclusions, int exclusionCount,
                             bool sentenceBreak)
    : Gump(identity, parentGump, AllButIdle), pen(font)
{
    std::vector<const char*> copies;
    for (int i = 0; strings && i < stringCount; ++i) {
        // A null string becomes an empty one, so the later strings keep their indexes.
        const char* text = strings[i] ? strings[i] : "";
        const std::size_t n = std::strlen(text);
        auto copy = std::make_unique<char[]>(n + 1);
        std::memcpy(copy.get(), text, n + 1);
        // Moving the unique_ptr into texts_ doesn't move the characters, so this pointer stays
        // valid.
        copies.push_back(copy.get());
        texts_.push_back(std::move(copy));
    }
    pages_ = LineBreaker::breakText(pen, copies.data(), static_cast<int>(copies.size()), columns, columnCount, exclusions,
                                    exclusionCount, sentenceBreak);
    // Until showPage() is called, the range covers the records of every page.
    last = pen.lines ? pen.lines->recordCount() : 0;
}

TextBlockGump::~TextBlockGump() = default;

void TextBlockGump::showPage(int page)
{
    if (pen.lines)
        pen.lines->pageRange(page, first, last);
    redraw();
}

void TextBlockGump::draw(const Rect*, int x, int y)
{
    pen.x = x;
    pen.y = y;
    pen.printLines(first, last);
}

void TextBlockGump::layout()
{
    const Rect box = pen.measureLines(first, last);
    // An inverted box from the measurement is replaced by an empty one, still 2 pixels high.
    rect = box.right >= box.left ? Rect{box.left, box.top, box.right, box.bottom + 2} : Rect{0, 0, 0, 2};
}
