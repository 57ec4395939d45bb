/*
 * Draws a ritual's page from its spell number alone, which selects the icon and, at offsets of 13
 * and 22, the lines for its name and description.
 */
#include "ui/RitualEntry.h"

#include "magic/MagicManager.h"
#include "ui/BookLines.h"
#include "ui/BookPageArt.h"
#include "ui/BookPageLabels.h"
#include "ui/BookTextBlock.h"

namespace {

constexpr int NameFont = 12;
constexpr int DescriptionFont = 11;

} // namespace

RitualEntry::RitualEntry(JournalBook* owner, int onPage, int spellNumber) : BookElement(owner, onPage), spell(spellNumber)
{
    rect = Rect{41, 32, 100, 100};
}

void RitualEntry::draw()
{
    BookPageArt::drawBitmap(MagicManager::getSpellIconType(spell), rect.left, rect.top);
    const std::string name = BookLines::get(spell + 13, "");
    // A long name wraps beside the icon; a short one is centred over the description.
    if (BookPageLabels::widthOf(name, NameFont) / 2 > 50)
        BookTextBlock::drawIn(Rect{150, 75, 250, 150}, name, NameFont);
    else
        BookPageLabels::drawCentred(name, 200, 80, NameFont);
    BookTextBlock::drawIn(Rect{40, 150, 240, 255}, BookLines::get(spell + 22, ""), DescriptionFont);
}
