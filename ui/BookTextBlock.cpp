/*
 * Wraps a string into one text box and shows its first page, building the layout anew at each
 * draw.
 */
#include "ui/BookTextBlock.h"

#include "Gumps/TextLayout.h"
#include "Gumps/TextRegion.h"

// A null block becomes an empty text, since a std::string cannot be built from a null pointer.
BookTextBlock::BookTextBlock(JournalBook* owner, int onPage, const Rect& area, const char* block, int blockFont)
    : BookElement(owner, onPage), text(block ? block : ""), font(blockFont)
{
    rect = area;
}

void BookTextBlock::draw()
{
    drawIn(rect, text, font);
}

void BookTextBlock::drawIn(const Rect& area, const std::string& text, int font)
{
    const TextRegion region{area.left, area.top, area.right, area.bottom, 0, 255, TextRegion::TextBox};
    TextLayout layout;
    layout.pen.font = font;
    const char* strings[] = {text.c_str()};
    layout.setText(TextRegionList(&region, 1), strings, 1);
    layout.rewind();
    layout.gotoPage(0);
}
