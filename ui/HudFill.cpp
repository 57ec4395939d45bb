/*
 * Renders a fill bitmap once into a private canvas, then copies column ranges of it to the current
 * canvas on request.
 */
#include "ui/HudFill.h"

#include <algorithm>

#include "Gumps/GumpLibrary.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "core/window/Framework.h"
#include "ui/HudElement.h"

HudFill::HudFill(int bitmap) : bitmap_(gumps::readBitmap(bitmap))
{
    const auto frame = BitmapHeader::findFrame(bitmap_, 0);
    width_ = HudElement::frameWidth(frame);
    height_ = HudElement::frameHeight(frame);
    // Without a canvas_, here or after a failed create, drawColumns draws nothing.
    if (width_ <= 0 || height_ <= 0)
        return;
    canvas_ = std::make_unique<Canvas>();
    if (!canvas_->create(width_ + 1, height_ + 1, gumps::displayBits == 16 ? 16 : 8, nullptr, 0)) {
        canvas_.reset();
        return;
    }
    if (frameworkPalette && frameworkPalette->palNumEntries >= Canvas::PaletteSize)
        canvas_->setPalette(frameworkPalette->entries());
    // The pitch counts pixels and fill_n counts bytes, hence the factor 2.
    if (canvas_->bitsPerPixel == 16)
        std::fill_n(canvas_->pixels, static_cast<std::size_t>(canvas_->pitch) * canvas_->height * 2, std::uint8_t{0});
    else
        canvas_->clear(254);
    canvas_->drawSprite(frame, 0, 0);
}

HudFill::~HudFill() = default;

void HudFill::drawColumns(int from, int to, int x, int y) const
{
    Canvas* target = gumps::currentCanvas;
    // Raising from to 0 does not shift x, so a caller that clips on the left adjusts x itself.
    from = std::max(from, 0);
    to = std::min(to, width_);
    if (!canvas_ || !target || from >= to)
        return;
    // The rectangle's edges are inclusive: columns 5 to 8 exclusive become 5 to 7.
    const Rect columns{from, 0, to - 1, height_ - 1};
    canvas_->copyTo(*target, x, y, &columns);
}
