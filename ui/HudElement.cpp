/*
 * Draws an icon frame and its children, and plays a flash by the host's clock. flash records the
 * start time; each draw then works out the frame from the time elapsed, so slow drawing skips
 * frames instead of stretching the flash.
 */
#include "ui/HudElement.h"

#include <cmath>

#include "Gumps/GumpLibrary.h"
#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "core/Shape.h"
#include "ui/HudHost.h"

namespace {

// Incremented before use, so the first element gets 1; it wraps to 0 after 65535.
std::uint16_t serial = 0;

} // namespace

HudElement::HudElement(Gump* parentGump, int index, int bitmap)
    : Gump(GumpId(GumpId::make(Kind, ++serial)), parentGump, AllButIdle), index_(index)
{
    if (bitmap >= 0)
        bitmap_ = loadBitmap(bitmap);
}

HudElement::Bitmap HudElement::loadBitmap(int number)
{
    return gumps::readBitmap(number);
}

int HudElement::frameCount(const Bitmap& bitmap)
{
    BitmapHeader header;
    return header.read(bitmap) ? header.frameCount : 0;
}

std::span<const std::uint8_t> HudElement::frameOf(const Bitmap& bitmap, int index)
{
    // An unreadable or empty bitmap has 0 frames, which leaves index at -1 and gives an empty
    // span.
    if (index < 0)
        index = frameCount(bitmap) - 1;
    return index < 0 ? std::span<const std::uint8_t>() : BitmapHeader::findFrame(bitmap, index);
}

int HudElement::frameWidth(std::span<const std::uint8_t> frame)
{
    BitmapFrameHeader header;
    return header.read(frame) && header.width > 0 ? header.width : 0;
}

int HudElement::frameHeight(std::span<const std::uint8_t> frame)
{
    BitmapFrameHeader header;
    return header.read(frame) && header.height > 0 ? header.height : 0;
}

void HudElement::placeAt(int x, int y)
{
    const auto frame = frameOf(bitmap_, 0);
    rect = Rect{x, y, x + frameWidth(frame), y + frameHeight(frame)};
}

bool HudElement::isTransparentAt(int x, int y, int frame)
{
    if (frame < 0)
        frame = frameCount(bitmap_) - 1;
    return Shape::isTransparentAt(bitmap_, x, y, frame);
}

void HudElement::flash(int rate, int animation)
{
    // A flash asked for while hidden is dropped, not kept for later, so show the element first. A
    // second flash restarts the running one from frame 0.
    if (!(state & Visible))
        return;
    flashing_ = true;
    rate_ = rate;
    animation_ = animation;
    start_ = HudHost::current().now();
    if (parent)
        parent->raiseChild(this);
    redraw();
}

int HudElement::flashFrame(const Bitmap& animated)
{
    if (!flashing_)
        return -1;
    const int last = frameCount(animated) - 1;
    // Unsigned subtraction stays right when the tick count wraps.
    const std::uint32_t elapsed = HudHost::current().now() - start_;
    // At rate 15, 250 ms give 3.75, so frame 3. A one-frame bitmap has last = 0 and ends its flash
    // on the first draw.
    const double step = std::floor(static_cast<double>(elapsed) * rate_ * 0.001);
    const int frame = last < 0 ? 0 : (step >= last ? last : static_cast<int>(step));
    if (frame >= last) {
        flashing_ = false;
        animation_ = 0;
    } else {
        dirty = 1;
    }
    return frame;
}

void HudElement::draw(const Rect* clip, int x, int y)
{
    drawIcon(x, y);
    drawChildren(clip, x, y);
}

void HudElement::drawFrame(std::span<const std::uint8_t> frame, int x, int y)
{
    if (Canvas* canvas = gumps::currentCanvas; canvas && !frame.empty())
        canvas->drawSprite(frame, x, y);
}

void HudElement::drawIcon(int x, int y)
{
    // Taken before the flash may end and forget its animation.
    const Bitmap& animated = animationBitmap();
    const int frame = flashFrame(animated);
    // A frame of -1 picks the main bitmap, and frameOf turns the same -1 into its last frame.
    const Bitmap& shown = frame >= 0 ? animated : bitmap_;
    drawFrame(frameOf(shown, frame), x, y);
}
