/*
 * Turns a left-button release on the icon into opening or closing a book.
 */
#include "ui/BookIconGump.h"

#include "ui/HudHost.h"
#include "ui/JournalButton.h"

BookIconGump::BookIconGump(Gump* parentGump, int index, int x, int y, int icon, int alternate, int bookKind,
                           bool livingOnly)
    : HudElement(parentGump, index, icon), alternate_(loadBitmap(alternate)), bookKind_(bookKind), livingOnly_(livingOnly)
{
    placeAt(x, y);
}

int BookIconGump::onMouse(GumpEvent* event)
{
    // The event point is made relative to the icon's corner before the opacity test.
    if (event->type != GumpEvent::LeftUp || flashing_ || (livingOnly_ && !HudHost::current().avatarAlive()) ||
        isTransparentAt(event->x - rect.left, event->y - rect.top, -1))
        return 0;
    if (findOpenJournal(bookKind_))
        closeJournal(bookKind_);
    else
        openJournal(bookKind_ < 0 ? 0 : bookKind_);
    return 1;
}
