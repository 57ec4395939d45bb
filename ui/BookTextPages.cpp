#include "ui/BookTextPages.h"

#include <cmath>

#include "Gumps/BookArchive.h"
#include "Gumps/GumpDispatcher.h"
#include "ui/BookHost.h"
#include "ui/DiaryNotes.h"
#include "ui/JournalBook.h"

namespace {

constexpr int StartMap = 14;

} // namespace

void BookTextPages::build(JournalBook& book, int n)
{
    TextRegion region{45, 42, 220, 248, 0, 255, TextRegion::TextBox};
    int font = 11;
    if (book.mode == JournalBook::ScrollMode) {
        region = TextRegion{0, 13, 255, 255, 0, 255, TextRegion::TextBox};
        font = 12;
    } else if (book.mode == JournalBook::SmallPageMode) {
        region = TextRegion{42, 63, 217, 127, 0, 255, TextRegion::TextBox};
        font = 12;
    }
    book.setText(BookArchive::readText(n), {region}, font);
    if (book.mode != JournalBook::SmallPageMode)
        return;
    int lines = book.layout().countLines();
    if (!book.text().empty() && book.text().back() == '\n')
        --lines;
    if (lines != 2) {
        book.textRegions()[0].top = int(std::trunc(76.0 - 6.5 * lines));
        book.layOutText();
    }
}

JournalBook* BookTextPages::openSmallPage(int n)
{
    appendDiaryEntry(BookArchive::readText(n), BookHost::current().currentMap() == StartMap);
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
    // A note given while a book is open (a scripted gift) stays in the diary only: a second book
    // would take currentBook from the open one, which then could never close.
    if (!top || currentBook)
        return currentBook;
    currentBook = new JournalBook(top, n + 1, JournalBook::SmallPageMode);
    return currentBook;
}
