/*
 * Builds a label around its own copy of the text, then shifts it once per axis so its rectangle
 * fits the screen, with 639 and 479 as the largest right and bottom.
 */
#include "Gumps/TooltipGump.h"

namespace {

std::uint32_t nextSerial = 0;

} // namespace

TooltipGump::TooltipGump(Gump* parentGump, const char* text, int x, int y)
    : LabelGump(GumpId(GumpId::make(Kind, nextSerial++ & 0xFFFFu)), parentGump, 0, nullptr), owned_(text ? text : "")
{
    // The base is built before owned_, so the text can only be set here.
    setText(0, owned_.c_str());
    moveTo(x, y);
    int dx = 0, dy = 0;
    if (rect.left < 0)
        dx = -rect.left;
    else if (rect.right > 639)
        dx = 639 - rect.right;
    if (rect.top < 0)
        dy = -rect.top;
    else if (rect.bottom > 479)
        dy = 479 - rect.bottom;
    moveBy(dx, dy);
}

TooltipGump::~TooltipGump() = default;
