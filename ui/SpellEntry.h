#pragma once
// A spell on a spellbook page: its icon in a frame and its name and texts. A left button release
// on a spell the avatar knows chooses it (the book closes and readies it); holding the button
// drags its icon, which dropped on a free toolbelt cell becomes a spell item there.

#include <cstdint>

#include "ui/BookElement.h"

class SpellEntry : public BookElement {
public:
    static constexpr int Kind = 7;
    static constexpr int IconFrame = 597;
    // The pointer shown while a dragged spell is over a free toolbelt cell, and the usual one.
    static constexpr int DropPointer = 2;
    static constexpr int RestPointer = 0;

    // The 32 x 32 texel icon's top-left at (x, y); known is read from the avatar now.
    SpellEntry(JournalBook* book, int page, int x, int y, int spell);
    int onClick(GumpEvent* event, int u, int v) override;
    void draw() override;
    int kind() const override { return Kind; }
    // Follows a dragged icon at gump point (x, y), switching the pointer over a free belt cell.
    void trackPointer(int x, int y);

    std::int32_t spell;
    // The last pointer position while dragged, gump coordinates.
    std::int32_t pointerX = 0;
    std::int32_t pointerY = 0;
    std::int32_t overToolbelt = 0;
    std::int32_t known = 0;
};
