#pragma once
// Element 8: the journal button, an animated book icon that opens and closes the journal. It
// flashes with its main bitmap and signals a new note with its alternate one.

#include "ui/BookIconGump.h"

class JournalBook;

class JournalButton : public BookIconGump {
public:
    static constexpr int Icon = 526;
    static constexpr int AlternateIcon = 696;

    JournalButton(Gump* parent, int x, int y) : BookIconGump(parent, 8, x, y, Icon, AlternateIcon, -1, false) {}

    // speed frames a second; alternate plays the alternate bitmap. Nothing while hidden.
    void startAnimation(int speed, bool alternate) { flash(speed, alternate ? 1 : 0); }
    bool isAnimating() const { return flashing_; }
};

// The first journal book (kind 18) under the top root, or null; bookKind -1 takes any kind.
JournalBook* findOpenJournal(int bookKind = -1);
// Closes the open journal book, when there is one.
void closeJournal(int bookKind = -1);
// Closes any open book, then opens a book of the kind in mode 0 under the top root.
void openJournal(int bookKind = 0);
