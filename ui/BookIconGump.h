#pragma once
// An icon that opens and closes a book (the journal or the spellbook): a left-button release on an
// opaque point of its resting frame toggles the book, except while the icon flashes. Its flash
// plays the main bitmap (animation 0) or the alternate one (1).

#include "ui/HudElement.h"

class BookIconGump : public HudElement {
public:
    // bookKind -1 toggles whichever book is open (the journal when none is); livingOnly ignores
    // clicks while the avatar is dead.
    BookIconGump(Gump* parent, int index, int x, int y, int icon, int alternate, int bookKind, bool livingOnly);

    int onMouse(GumpEvent* event) override;

protected:
    const Bitmap& animationBitmap() const override { return animation_ ? alternate_ : bitmap_; }

private:
    Bitmap alternate_;
    int bookKind_;
    bool livingOnly_;
};
