/*
 * Reads the chosen icon's bitmap once when constructed and draws its first frame each time, then
 * the children.
 */
#include "ui/SpeedWarningGump.h"

#include "Gumps/GumpLibrary.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"

namespace {

std::uint16_t serial = 0;

} // namespace

// An index outside 0 to 2 becomes 0, keeping the Bitmaps lookup in range. The warning member must
// stay declared before bitmap_, whose initialiser reads it.
SpeedWarningGump::SpeedWarningGump(Gump* parentGump, int which)
    : Gump(GumpId(GumpId::make(Kind, ++serial)), parentGump, AllButIdle), warning(which < 0 || which > 2 ? 0 : which),
      bitmap_(gumps::readBitmap(Bitmaps[warning]))
{
    rect = Rect{0, warning * Size, Size, (warning + 1) * Size};
}

void SpeedWarningGump::draw(const Rect* clip, int x, int y)
{
    const auto frame = BitmapHeader::findFrame(bitmap_, 0);
    if (Canvas* canvas = gumps::currentCanvas; canvas && !frame.empty())
        canvas->drawSprite(frame, x, y);
    drawChildren(clip, x, y);
}
