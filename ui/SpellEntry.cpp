/*
 * Shows one spell with its texts and lets a known one be readied or dragged. A left hold on the
 * icon makes the entry the book's heldElement, and from then on moves and the release are handled
 * wherever the pointer is. The release drops the spell if the pointer is over a free toolbelt
 * place, and ends the drag either way. A release without a drag leaves the spell number in the
 * book's spellToReady.
 */
#include "ui/SpellEntry.h"

#include <string>

#include "Gumps/GumpEvent.h"
#include "magic/MagicManager.h"
#include "npc/NPCRecord.h"
#include "ui/BookHost.h"
#include "ui/BookLines.h"
#include "ui/BookPageArt.h"
#include "ui/BookTextBlock.h"
#include "ui/JournalBook.h"

namespace spellentry {

std::string spellName(int spell)
{
    const SpellInfo* info = magicManager ? magicManager->getSpellInfo(spell) : nullptr;
    return BookLines::get(spell + 101, info ? info->name.c_str() : "");
}

} // namespace spellentry

SpellEntry::SpellEntry(JournalBook* owner, int onPage, int x, int y, int spellNumber)
    : BookElement(owner, onPage), spell(spellNumber)
{
    rect = Rect{x, y, x + 32, y + 32};
    // Looked up once, when the entry is built; without an avatar record the spell counts as
    // unknown.
    const NPCRecord* avatar = getNpcRecord(0);
    known = avatar && avatar->knowsSpell(spell) ? 1 : 0;
}

int SpellEntry::onClick(GumpEvent* event, int u, int v)
{
    // This comes before the contains test because a drag leaves the icon's rect.
    if (book->heldElement == this && (event->type == GumpEvent::LeftUp || event->type == GumpEvent::Move)) {
        // The release is tracked as well, so the drop uses its position and not that of the last
        // move.
        trackPointer(event->x, event->y);
        if (event->type == GumpEvent::Move)
            return 0;
        if (overToolbelt) {
            BookHost& host = BookHost::current();
            host.dropSpellOnToolbelt(spell, pointerX, pointerY);
            host.setPointerType(RestPointer);
            overToolbelt = 0;
        }
        book->heldElement = nullptr;
        return 1;
    }
    if (!known || !contains(u, v))
        return 0;
    if (event->type == GumpEvent::LeftHold) {
        trackPointer(event->x, event->y);
        book->heldElement = this;
        return 1;
    }
    if (event->type == GumpEvent::LeftUp) {
        book->spellToReady = spell;
        return 1;
    }
    return 0;
}

void SpellEntry::trackPointer(int x, int y)
{
    pointerX = x;
    pointerY = y;
    BookHost& host = BookHost::current();
    // The pointer type is set only when overToolbelt changes, not at every move.
    if (host.toolbeltFreeAt(x, y)) {
        if (!overToolbelt) {
            host.setPointerType(DropPointer);
            overToolbelt = 1;
        }
    } else if (overToolbelt) {
        host.setPointerType(RestPointer);
        overToolbelt = 0;
    }
}

void SpellEntry::draw()
{
    BookPageArt::drawBitmap(IconFrame, rect.left - 3, rect.top - 3);
    // An unknown spell shows an empty frame, but its texts are still drawn.
    if (known)
        BookPageArt::drawBitmap(MagicManager::getSpellIconType(spell), rect.left, rect.top);
    // Name in font 10, the first text in font 12, the second in font 11.
    const std::string text = "\x0C\x0A" + spellentry::spellName(spell) + "\n\x0C\x0C" + BookLines::get(spell + 275, "") + "\n\x0C\x0B"
        + BookLines::get(spell + 311, "");
    BookTextBlock::drawIn(Rect{70, rect.top + 8, 230, rect.top + 81}, text, 11);
}
