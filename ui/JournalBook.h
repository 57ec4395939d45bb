#pragma once
// The journal book: the one open book of the player's journal, opened on the top gump. For now it
// is a page-sized gump that closes on Escape or a click; its pages come with the journal.

#include <cstdint>

#include "Gumps/Gump.h"

class JournalBook : public Gump {
public:
    static constexpr std::uint32_t Kind = 18;

    // bookKind 0 is the journal, 1 the spellbook.
    JournalBook(Gump* parent, int bookKind, int mode);
    ~JournalBook() override;

    int onKey(GumpEvent* event) override;
    int onMouse(GumpEvent* event) override;

    const int bookKind;
    const int mode;
    // The message box the book's pages opened, or null; the box clears it when it goes.
    Gump* messageBox = nullptr;
};

// The open journal book, or null.
extern JournalBook* openJournalBook;
