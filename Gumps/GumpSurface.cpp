/*
 * Keeps a gump's picture in a canvas of its own and has the poly list manager show that canvas.
 * render() makes a canvas when the size no longer fits, draws the gump at the origin and builds
 * the poly list; showing, moving and raising do nothing until that has happened. The canvas
 * address identifies the poly list, so the list is destroyed before its canvas is.
 */
#include "Gumps/GumpSurface.h"
#include <algorithm>

#include "Gumps/Gump.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"
#include "core/window/Framework.h"
#include "scene/PolyListManager.h"

GumpSurface::GumpSurface() = default;

GumpSurface::~GumpSurface()
{
    release();
}

void GumpSurface::create(int width, int height)
{
    if (canvas_ && built && polyListManager)
        polyListManager->destroyPolyList(canvas_.get());
    built = 0;
    canvas_ = std::make_unique<Canvas>();
    // Any depth other than 16 falls back to 8.
    const int bits = gumps::displayBits == 16 ? 16 : 8;
    canvas_->create(width < 1 ? 1 : width, height < 1 ? 1 : height, bits, nullptr, 0);
    // Palette indices become the game palette's colours on 16-bit canvases.
    if (frameworkPalette && frameworkPalette->palNumEntries >= Canvas::PaletteSize)
        canvas_->setPalette(frameworkPalette->entries());
}

void GumpSurface::render(Gump& gump)
{
    Gump* grab = Gump::grabbingGump();
    // The other gumps return before touching their canvases, so their last rendered pictures stay.
    if (gumps::exclusiveDraw && grab && grab != &gump)
        return;
    const int width = gump.rect.right - gump.rect.left;
    const int height = gump.rect.bottom - gump.rect.top;
    // The size is raised to 1 here just as in create(); otherwise a gump of width 0 would never
    // match its canvas of width 1 and would recreate it on each render.
    if (!canvas_ || canvas_->width != (width < 1 ? 1 : width) || canvas_->height != (height < 1 ? 1 : height))
        create(width, height);
    if (canvas_->bitsPerPixel == 16) {
        std::uint16_t* pixels = reinterpret_cast<std::uint16_t*>(canvas_->pixels);
        std::fill(pixels, pixels + static_cast<std::size_t>(canvas_->width) * canvas_->height, 0);
    } else {
        canvas_->clear(254);
    }
    {
        gumps::CanvasScope scope(canvas_.get());
        const Rect saved = gump.rect;
        // The canvas holds only this gump, so it draws from (0, 0). The saved rectangle must be
        // back before getPolyList(), which takes the real position from it.
        gump.rect.moveTo(0, 0);
        Rect clip = gump.rect;
        gump.draw(&clip, 0, 0);
        gump.rect = saved;
    }
    if (polyListManager) {
        polyListManager->getPolyList(canvas_.get(), static_cast<float>(gump.rect.left), static_cast<float>(gump.rect.top), gump.layer);
        polyListManager->bringToFront(canvas_.get());
        if (startHidden)
            polyListManager->setVisible(canvas_.get(), false);
        polyListManager->setShadow(canvas_.get(), animated != 0);
    }
    built = 1;
}

void GumpSurface::release()
{
    if (canvas_ && polyListManager)
        polyListManager->destroyPolyList(canvas_.get());
    built = 0;
    canvas_.reset();
}

void GumpSurface::setVisible(bool shown)
{
    if (built && canvas_ && polyListManager)
        polyListManager->setVisible(canvas_.get(), shown);
}

void GumpSurface::moveTo(int x, int y)
{
    if (built && canvas_ && polyListManager)
        polyListManager->movePolyList(canvas_.get(), static_cast<float>(x), static_cast<float>(y));
}

void GumpSurface::bringToFront()
{
    if (built && canvas_ && polyListManager)
        polyListManager->bringToFront(canvas_.get());
}

int GumpSurface::stackPosition() const
{
    int layer = 0;
    const PolyListManager::CanvasList* list =
        built && canvas_ && polyListManager ? polyListManager->findPolyList(canvas_.get(), &layer) : nullptr;
    // The place is the distance from the layer's first list: the third list gives 2.
    return list ? static_cast<int>(list - polyListManager->polyLists(layer).data()) : -1;
}
