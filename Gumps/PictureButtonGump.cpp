/*
 * Copies one frame out of the interface bitmap at construction and takes the button's size from
 * that frame's header. Drawing then needs only the copy, while the mouse and idle handlers test
 * the pointer against the rectangle before reporting.
 */
#include "Gumps/PictureButtonGump.h"

#include "Gumps/GumpLibrary.h"
#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"

PictureButtonGump::PictureButtonGump(const GumpId& identity, Gump* parentGump, int x, int y, std::uint8_t base, int offset,
                                     int right, int bottom)
    : Gump(identity, parentGump, AllButIdle), baseFrame(base), frame(static_cast<std::uint8_t>(base + offset))
{
    // Without a picture the caller's right and bottom set the area, which still reports clicks
    // although nothing is drawn.
    if (baseFrame == NoPicture) {
        rect = Rect{x, y, right, bottom};
        return;
    }
    const std::vector<std::uint8_t> bitmap = gumps::readBitmap(InterfaceBitmap);
    const auto bytes = BitmapHeader::findFrame(bitmap, frame);
    BitmapFrameHeader header;
    if (header.read(bytes)) {
        // Copied because the bitmap is a local that ends with the constructor.
        framePicture.assign(bytes.begin(), bytes.end());
        rect = Rect{x, y, x + header.width, y + header.height};
    } else {
        // An unreadable frame leaves an empty rectangle at the given place.
        rect = Rect{x, y, x, y};
    }
}

PictureButtonGump::~PictureButtonGump() = default;

int PictureButtonGump::onIdle(GumpEvent* event)
{
    // Reports again on each idle event while the left button is held over the picture.
    if ((event->modifiers & GumpEvent::LeftHeld) && containsPoint(event))
        notifyParent(static_cast<int>(id), 0);
    return 0;
}

int PictureButtonGump::onMouse(GumpEvent* event)
{
    switch (event->type) {
    case GumpEvent::LeftClick:
    case GumpEvent::LeftDoubleClick:
        if (!containsPoint(event))
            return 0;
        notifyParent(static_cast<int>(id), event->type == GumpEvent::LeftDoubleClick ? 1 : 0);
        return 1;
    case GumpEvent::LeftHold:
        return 1;
    default:
        return 0;
    }
}

void PictureButtonGump::draw(const Rect*, int x, int y)
{
    if (gumps::currentCanvas && !framePicture.empty())
        gumps::currentCanvas->drawSprite(framePicture, x, y);
}
