#pragma once
// Element 7: the spellbook icon; a click opens or closes the spellbook while the avatar lives. Its
// alternate animation signals a newly bound spell.

#include "ui/BookIconGump.h"

class SpellbookIconGump : public BookIconGump {
public:
    static constexpr int Icon = 525;
    static constexpr int AlternateIcon = 533;
    static constexpr int BookKind = 1;

    SpellbookIconGump(Gump* parent, int x, int y) : BookIconGump(parent, 7, x, y, Icon, AlternateIcon, BookKind, true) {}
};
