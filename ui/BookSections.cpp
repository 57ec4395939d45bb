/*
 * Picks the builder that fills a book, first by bookKind and then by mode. The journal branches
 * again on its section number, where some sections hand over to a page builder and others lay out
 * a text in regions given here. The kind tests come first, so the mode is looked at just for books
 * that are neither journal nor spellbook.
 */
#include "ui/BookSections.h"

#include <memory>
#include <string>

#include "Gumps/BookArchive.h"
#include "ui/BookHost.h"
#include "ui/BookLines.h"
#include "ui/BookPageLabels.h"
#include "ui/BookTextBlock.h"
#include "ui/BookTextPages.h"
#include "ui/CreditsPages.h"
#include "ui/DiaryNotes.h"
#include "ui/JournalBook.h"
#include "ui/JournalContents.h"
#include "ui/MerchantPages.h"
#include "ui/OptionsPages.h"
#include "ui/SavePages.h"
#include "ui/SpellbookPages.h"
#include "ui/VitalsText.h"

namespace booksections {

constexpr std::uint8_t Box = TextRegion::TextBox;
constexpr int TextFont = 11;

// The title above the bestiary text: a drop capital and the rest of the title beside it.
void bestiaryTitle(JournalBook& book)
{
    const std::string title = BookLines::get(255, "Bestiary of Esterwold");
    BookPageLabels::dropCapital(book, 0, 40, 168, title);
    // The first character is already drawn as the capital, so a title of one character or none
    // leaves nothing to add. BookTextBlock keeps its own std::string, so the pointer into the
    // local title need not outlive this call.
    if (title.size() > 1)
        book.addElement(std::make_unique<BookTextBlock>(&book, 0, Rect{90, 150, 230, 182}, title.c_str() + 1, 12));
}

void buildJournalSection(JournalBook& book)
{
    switch (book.section) {
    case 0: JournalContents::build(book); break;
    case 1:
        book.setText(VitalsText::make(BookHost::current().vitals()),
                     {{65, 54, 220, 210, 0, 255, std::uint8_t(Box | TextRegion::NotOnOdd)},
                      {45, 54, 195, 210, 0, 255, std::uint8_t(Box | TextRegion::NotOnEven)}},
                     TextFont);
        break;
    case 2:
        book.setText(BookArchive::readText(1),
                     {{50, 140, 235, 240, 0, 0, Box}, {20, 140, 205, 240, 1, 1, Box}, {50, 48, 205, 240, 2, 255, Box}},
                     TextFont);
        break;
    case 3: DiaryNotes::buildPages(book); break;
    case 5: OptionsPages::build(book); break;
    case 6: SavePages::build(book); break;
    case 7: CreditsPages::buildCredits(book); break;
    case 8: CreditsPages::buildQuotes(book); break;
    case 4:
        // Page 0 has a lower text box and an exclusion area for the heading; from page 1 on the
        // text uses the taller box.
        book.setText(BookArchive::readText(2),
                     {{48, 140, 220, 235, 0, 0, Box}, {29, 125, 105, 185, 0, 0, TextRegion::Exclusion},
                      {48, 36, 220, 255, 1, 255, Box}},
                     TextFont);
        bestiaryTitle(book);
        break;
    default: break;
    }
}

} // namespace booksections

void BookSections::build(JournalBook& book)
{
    if (book.bookKind == JournalBook::Journal) {
        booksections::buildJournalSection(book);
        return;
    }
    if (book.bookKind == JournalBook::Spellbook) {
        SpellbookPages::build(book);
        return;
    }
    if (book.mode == JournalBook::BuyMode) {
        MerchantPages::buildBuyPage(book, book.bookKind - 1);
        return;
    }
    if (book.mode == JournalBook::SellMode) {
        MerchantPages::buildSellPage(book, book.bookKind - 1);
        return;
    }
    // These kinds are one above their text number: BookTextPages::openSmallPage(5) makes a book of
    // kind 6, which reads text 5 here.
    BookTextPages::build(book, book.bookKind - 1);
}
