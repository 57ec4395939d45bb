/*
 * Holds two fixed texts and hands each to the journal book with its own text region and a common
 * font number, through one shared helper.
 */
#include "ui/CreditsPages.h"

#include "Gumps/TextRegion.h"
#include "ui/JournalBook.h"

namespace creditspages {

constexpr int Font = 11;

// Byte 12 then a font number switches the font: 12 for headings, 11 and 10 for the lines below.
constexpr const char* credits =
    "\x0C\x0C" "Design and Programming\n"
    "\x0C\x0B" "The q7 team\n\n"
    "\x0C\x0C" "World and Art\n"
    "\x0C\x0B" "Made by the sample world's tools from readable sources\n\n"
    "\x0C\x0C" "Fonts\n"
    "\x0C\x0B" "Rendered from a freely licensed typeface\n\n"
    "\x0C\x0C" "Thanks\n"
    "\x0C\x0A" "To everyone who tried the game and told us what they found\n";

// A font switch holds until the next one, so the second and third sayings keep font 11. Switch
// codes stand in literals of their own because a hex escape takes in every hex digit after it:
// joined to "Design", the last \x0C would swallow the D and e.
constexpr const char* quotes =
    "\x0C\x0C" "Sayings of the Road\n\n"
    "\x0C\x0B" "\"A map is a promise the land does not have to keep.\"\n\n"
    "\"Count your arrows before the wolves count you.\"\n\n"
    "\"The miller grinds slowly, but he grinds for everyone.\"\n\n"
    "\x0C\x0A" "- heard at the waystone\n";

void build(JournalBook& book, const char* text, const TextRegion& region)
{
    book.setText(text, {region}, Font);
}

} // namespace creditspages

void CreditsPages::buildCredits(JournalBook& book)
{
    creditspages::build(book, creditspages::credits, TextRegion{50, 70, 200, 255, 0, 255, TextRegion::TextBox});
}

void CreditsPages::buildQuotes(JournalBook& book)
{
    creditspages::build(book, creditspages::quotes, TextRegion{60, 40, 200, 240, 0, 255, TextRegion::TextBox});
}
