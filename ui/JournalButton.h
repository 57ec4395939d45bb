#pragma once
// Element 8: the journal button, an animated book icon that opens and closes the journal. It
// flashes with its main bitmap and signals a new note with its alternate one.

#include "ui/BookIconGump.h"
#include "ui/JournalBook.h"

class JournalButton : public BookIconGump {
public:
    static constexpr int Icon = 526;
    static constexpr int AlternateIcon = 696;

    JournalButton(Gump* parent, int x, int y) : BookIconGump(parent, 8, x, y, Icon, AlternateIcon, -1, false) {}

    // speed frames a second; alternate plays the alternate bitmap. Nothing while hidden.
    void startAnimation(int speed, bool alternate) { flash(speed, alternate ? 1 : 0); }
    bool isAnimating() const { return flashing_; }
};
