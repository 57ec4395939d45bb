/*
 * Fills a book with the elements and text of its current section and reports the known spells on
 * the spread shown. build picks one builder from book.section. The contents, spell, ritual and
 * glossary builders add elements page by page and set pageCount, while the reagent and travel gate
 * builders hand one text and its regions to setText. Pages count from 0, and an even page is the
 * left one of a spread. knownOnSpread reads back the SpellEntry elements that buildSpellPages
 * added, so it depends on the order in which they went in.
 */
#include "ui/SpellbookPages.h"

#include <cstdio>
#include <memory>

#include "Gumps/BookArchive.h"
#include "core/CrashBox.h"
#include "npc/NPCRecord.h"
#include "ui/BookLines.h"
#include "ui/BookPageLabels.h"
#include "ui/BookSectionLink.h"
#include "ui/BookTextBlock.h"
#include "ui/JournalBook.h"
#include "ui/RitualEntry.h"
#include "ui/SpellEntry.h"

namespace spellbookpages {

constexpr int LinkFont = 12;
constexpr int TextFont = 11;
constexpr std::uint8_t Box = TextRegion::TextBox;
constexpr std::uint8_t Cut = TextRegion::Exclusion;
// Known-spell bit of ritual s: s - 100.
constexpr int RitualBitOffset = 100;

// The click area and the label are separate elements, and neither position is derived from the
// other. Move both together or the text drifts off the spot that reacts.
void link(JournalBook& book, int page, const Rect& area, int section, int targetPage, int labelX, int labelY,
          const std::string& label)
{
    book.addElement(std::make_unique<BookSectionLink>(&book, page, area, section, targetPage));
    BookPageLabels::add(book, page, labelX, labelY, label, LinkFont);
}

// i must lie in 0 to Circles - 1, since it indexes the fallback names directly.
std::string circleLabel(int i)
{
    static constexpr const char* english[SpellbookPages::Circles] = {
        "Linear Spells", "First Circle", "Second Circle",  "Third Circle", "Fourth Circle",
        "Fifth Circle",  "Sixth Circle", "Seventh Circle", "Eighth Circle"};
    return BookLines::get(i == 0 ? 239 : 60 + i, english[i]);
}

} // namespace spellbookpages

void SpellbookPages::build(JournalBook& book)
{
    // A section outside 0 to 5 adds nothing and leaves pageCount as it was.
    switch (book.section) {
    case 0: buildContents(book); break;
    case 1: buildSpellPages(book); break;
    case 2: buildRitualPages(book); break;
    case 3: buildGlossaryPages(book); break;
    case 4: buildReagentsPage(book); break;
    case 5: buildTravelGatePages(book); break;
    default: break;
    }
}

void SpellbookPages::buildContents(JournalBook& book)
{
    spellbookpages::link(book, 0, Rect{60, 158, 200, 176}, 3, 0, 90, 174, BookLines::get(256, "Glossary"));
    spellbookpages::link(book, 0, Rect{60, 177, 200, 195}, 4, 0, 90, 193, BookLines::get(257, "Reagents"));
    spellbookpages::link(book, 0, Rect{60, 196, 200, 214}, 5, 0, 90, 212, BookLines::get(228, "Skygates"));
    // Rows step by 16 while each area is 18 high, so neighbours share two units: row 0 covers 32
    // to 50 and row 1 covers 48 to 66. The target 2 * i is the left page of that circle's spread,
    // so i = 3 leads to page 6.
    for (int i = 0; i < Circles; ++i)
        spellbookpages::link(book, 1, Rect{60, 32 + 16 * i, 200, 50 + 16 * i}, 1, 2 * i, 80, 47 + 16 * i, spellbookpages::circleLabel(i));
    book.addElement(std::make_unique<BookSectionLink>(&book, 1, Rect{60, 190, 200, 208}, 2, 0));
    BookPageLabels::centred(book, 1, 130, 205, BookLines::get(258, "RITUALS"), spellbookpages::LinkFont);
    book.pageCount = 2;
}

void SpellbookPages::buildSpellPages(JournalBook& book)
{
    const std::string opening = BookLines::get(139, "Upon these pages are transcribed the");
    const std::string closing = BookLines::get(149, "spells of the four elements.");
    for (int c = 0; c < Circles; ++c) {
        const int left = 2 * c;
        const std::string sentence = opening + " " + BookLines::get(140 + c, "") + " " + closing;
        book.addElement(std::make_unique<BookTextBlock>(&book, left, Rect{24, 130, 244, 172}, sentence.c_str(), spellbookpages::LinkFont));
        const auto& spells = circleSpells[std::size_t(c)];
        // These four calls go in page order, left page first and then the right page downwards,
        // and knownOnSpread reports in that order. Circle 1 adds 5 on the left, then 10, 7 and 8.
        book.addElement(std::make_unique<SpellEntry>(&book, left, 27, 176, spells[0]));
        book.addElement(std::make_unique<SpellEntry>(&book, left + 1, 27, 24, spells[1]));
        book.addElement(std::make_unique<SpellEntry>(&book, left + 1, 27, 100, spells[2]));
        book.addElement(std::make_unique<SpellEntry>(&book, left + 1, 27, 176, spells[3]));
    }
    book.pageCount = 2 * Circles;
}

void SpellbookPages::buildRitualPages(JournalBook& book)
{
    const NPCRecord* avatar = getNpcRecord(0);
    int known = 0;
    // known is both the count and the next page number, so learnt rituals fill consecutive pages
    // without gaps. Ritual 137 tests bit 37 and ritual 145 bit 45. Without an avatar record the
    // section stays empty.
    for (int s = FirstRitual; s <= LastRitual; ++s)
        if (avatar && avatar->knowsSpell(s - spellbookpages::RitualBitOffset))
            book.addElement(std::make_unique<RitualEntry>(&book, known++, s));
    // Rounds up to an even count so that the last spread has both its pages: 3 rituals give 4
    // pages, 4 give 4 and none gives 0.
    book.pageCount = (known + 1) & ~1;
}

void SpellbookPages::buildGlossaryPages(JournalBook& book)
{
    for (int k = 0; k < 26; ++k) {
        const int page = k / 13;
        const int y = 43 + 15 * (k % 13);
        BookPageLabels::add(book, page, 35, y, BookLines::get(168 + k, ""), 10);
        BookPageLabels::add(book, page, 95, y, BookLines::get(194 + k, ""), 11);
    }
    book.pageCount = 2;
}

void SpellbookPages::buildReagentsPage(JournalBook& book)
{
    static constexpr const char* names[8] = {"Black Pearls", "Blood Moss", "Mandrake Root", "Sulfurous Ash",
                                             "Garlic",       "Ginseng",    "Nightshade",    "Spider Silk"};
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += "\x0C\x0A" + BookLines::get(220 + i, names[i]) + "\x0C\x0B " + BookLines::get(240 + i, "") + "\n";
    // The two cuts take the upper and lower right corners out of the box and carry opposite parity
    // flags, so a change to the box's edges must be carried over to them.
    book.setText(std::move(text),
                 {{80, 35, 245, 255, 0, 255, spellbookpages::Box},
                  {210, 35, 245, 50, 0, 255, std::uint8_t(spellbookpages::Cut | TextRegion::NotOnOdd)},
                  {210, 225, 245, 255, 0, 255, std::uint8_t(spellbookpages::Cut | TextRegion::NotOnEven)}},
                 spellbookpages::TextFont);
}

void SpellbookPages::buildTravelGatePages(JournalBook& book)
{
    book.setText(BookArchive::readText(340),
                 {{35, 35, 240, 255, 0, 255, spellbookpages::Box}, {35, 35, 50, 50, 0, 255, spellbookpages::Cut}, {220, 240, 240, 255, 0, 255, spellbookpages::Cut}},
                 spellbookpages::TextFont);
}

std::string SpellbookPages::knownOnSpread(const JournalBook& book)
{
    std::string known;
    // Elements run newest first: the spread's entries in page order are found back to front.
    const auto& elements = book.elements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        const BookElement& element = **it;
        if (element.kind() != SpellEntry::Kind || (element.page != book.leftPage && element.page != book.leftPage + 1))
            continue;
        // The cast is valid because the kind test above has skipped every other element.
        const auto& entry = static_cast<const SpellEntry&>(element);
        if (!entry.known)
            continue;
        if (!known.empty())
            known += ' ';
        known += std::to_string(entry.spell);
    }
    return known.empty() ? "none" : known;
}

// Halving leftPage gives the circle's index, so pages 6 and 7 are logged as spread 3.
void SpellbookPages::spreadShown(const JournalBook& book)
{
    if (book.bookKind == JournalBook::Spellbook && book.section == 1)
        logMessage("spellbook: spread %d known %s\n", book.leftPage / 2, knownOnSpread(book).c_str());
}
