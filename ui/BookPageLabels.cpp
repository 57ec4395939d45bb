/*
 * Works out a baseline start from the measured width of a text, then hands the book a BookLabel to
 * own. drawCentred() prints at once instead and adds no element to the page.
 */
#include "ui/BookPageLabels.h"

#include <memory>

#include "Gumps/TextPen.h"
#include "ui/BookLabel.h"
#include "ui/JournalBook.h"

int BookPageLabels::widthOf(const std::string& text, int font)
{
    const Rect box = TextPen(font).measure(text.c_str());
    return box.right - box.left;
}

void BookPageLabels::add(JournalBook& book, int page, int x, int y, const std::string& text, int font)
{
    book.addElement(std::make_unique<BookLabel>(&book, page, x, y, text.c_str(), font));
}

void BookPageLabels::centred(JournalBook& book, int page, int column, int y, const std::string& text, int font)
{
    // The half width is rounded down: a text 31 wide centred on 128 starts at 113.
    add(book, page, column - widthOf(text, font) / 2, y, text, font);
}

void BookPageLabels::rightAligned(JournalBook& book, int page, int right, int y, const std::string& text, int font)
{
    add(book, page, right - widthOf(text, font), y, text, font);
}

void BookPageLabels::dropCapital(JournalBook& book, int page, int x, int y, const std::string& word)
{
    if (word.empty())
        return;
    const char capital = word[0];
    // The byte after 0x0C names the font holding the capital: 'M' gives 17 and 'N' gives 18.
    add(book, page, x, y, std::string("\x0C") + char(capital < 'N' ? 17 : 18) + capital, 17);
}

void BookPageLabels::drawCentred(const std::string& text, int column, int y, int font)
{
    TextPen pen(font);
    pen.x = column - widthOf(text, font) / 2;
    pen.y = y;
    pen.print(text.c_str());
}
