/*
 * Fills the opening spread of the book with elements: page 0 gets the links and the quit button,
 * page 1 the table of contents. Each entry is a pair, a label that draws the words and a separate
 * clickable rectangle laid around them, so moving one means moving the other.
 */
#include "ui/JournalContents.h"

#include <memory>
#include <string>

#include "core/Version.h"
#include "ui/BookPageLabels.h"
#include "ui/BookLines.h"
#include "ui/BookSectionLink.h"
#include "ui/JournalBook.h"
#include "ui/QuitQuestion.h"

namespace journalcontents {

constexpr int LinkFont = 11;

void label(JournalBook& book, int page, int x, int y, const std::string& text, int font = LinkFont)
{
    BookPageLabels::add(book, page, x, y, text, font);
}

// A label centred on column x.
void centred(JournalBook& book, int page, int column, int y, const std::string& text)
{
    BookPageLabels::centred(book, page, column, y, text, LinkFont);
}

void link(JournalBook& book, int page, const Rect& area, int section)
{
    book.addElement(std::make_unique<BookSectionLink>(&book, page, area, section, 0));
}

} // namespace journalcontents

void JournalContents::build(JournalBook& book)
{
    journalcontents::link(book, 0, Rect{20, 195, 140, 210}, 5);
    journalcontents::centred(book, 0, 80, 208, BookLines::get(17, "Options"));
    journalcontents::link(book, 0, Rect{20, 225, 140, 240}, 6);
    journalcontents::centred(book, 0, 80, 239, BookLines::get(18, "Load / Save"));
    book.addElement(std::make_unique<QuitButton>(&book, 0, Rect{155, 195, 235, 210}));
    journalcontents::centred(book, 0, 195, 208, BookLines::get(19, "Quit"));
    journalcontents::link(book, 0, Rect{155, 225, 235, 240}, 7);
    journalcontents::centred(book, 0, 195, 239, BookLines::get(20, "Credits"));

    // The heading is drawn in two parts, the word handed to dropCapital and then its remainder as
    // a label further right: "TABLE" leaves "ABLE" at x 110. An empty string must skip the second
    // part, because substr(1) would throw.
    const std::string table = BookLines::get(22, "TABLE");
    BookPageLabels::dropCapital(book, 1, 60, 80, table);
    if (!table.empty())
        journalcontents::label(book, 1, 110, 80, table.substr(1));
    journalcontents::label(book, 1, 55, 105, BookLines::get(23, "of"));
    journalcontents::label(book, 1, 90, 110, BookLines::get(24, "CONTENTS"));
    const struct {
        int number;
        const char* english;
    } entries[] = {{25, "Vitals"}, {26, "History"}, {27, "Journal Notes"}, {28, "Bestiary"}};
    // Row i opens section i + 1, so the order of the entries matters: i = 2, "Journal Notes", has
    // its label at y 167, its link from 153 to 168, and opens section 3.
    for (int i = 0; i < 4; ++i) {
        journalcontents::label(book, 1, 70, 135 + 16 * i, BookLines::get(entries[i].number, entries[i].english));
        journalcontents::link(book, 1, Rect{45, 121 + 16 * i, 185, 136 + 16 * i}, i + 1);
    }
    journalcontents::label(book, 1, 136, 56, getVersionString());
    book.pageCount = 2;
}
