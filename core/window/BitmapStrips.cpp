#include "core/window/BitmapStrips.h"

#include "core/window/ControlBindings.h"
#include "core/window/Framework.h"
#include "platform/win/Drawing.h"
#include "platform/win/Gdi.h"

namespace {

struct BitmapStrip {
    int id = 0;
    int cellWidth = 0;
    win::HBITMAP bitmap = nullptr;
};

BitmapStrip strips[BitmapStripCapacity];

const BitmapStrip* stripOf(int id)
{
    for (const BitmapStrip& s : strips)
        if (s.bitmap && s.id == id)
            return &s;
    return nullptr;
}

void line(win::HDC dc, win::HPEN pen, int x0, int y0, int x1, int y1)
{
    win::selectObject(dc, pen);
    win::moveToEx(dc, x0, y0, nullptr);
    win::lineTo(dc, x1, y1);
}

} // namespace

win::HBITMAP loadBitmapStrip(int id, int cellWidth)
{
    if (const BitmapStrip* s = stripOf(id))
        return s->bitmap;
    for (BitmapStrip& s : strips) {
        if (s.bitmap)
            continue;
        const win::HBITMAP bitmap = win::loadBitmap(frameworkInstance, win::MAKEINTRESOURCEA(id));
        if (!bitmap)
            return nullptr;
        s = BitmapStrip{id, cellWidth, bitmap};
        return bitmap;
    }
    return nullptr;
}

bool findBitmapStrip(int id, win::HBITMAP* bitmap, int* cellWidth)
{
    const BitmapStrip* s = stripOf(id);
    if (!s)
        return false;
    if (bitmap)
        *bitmap = s->bitmap;
    if (cellWidth)
        *cellWidth = s->cellWidth;
    return true;
}

void releaseBitmapStrips()
{
    for (BitmapStrip& s : strips) {
        if (s.bitmap)
            win::deleteObject(s.bitmap);
        s = BitmapStrip{};
    }
}

void paintBoundButton(const win::DRAWITEMSTRUCT& drawItem, const BoundButtonLook& look)
{
    const BitmapStrip* strip = stripOf(look.strip);
    const win::HDC dc = drawItem.hDC;
    if (!strip || !dc)
        return;
    const win::RECT& r = drawItem.rcItem;
    const int cw = strip->cellWidth;
    const int h = r.bottom - r.top - 6;
    // The frame: outline columns left and right, rows top and bottom.
    const int left = r.left, top = r.top, right = r.left + cw + 5, bottom = r.bottom - 1;
    const win::HPEN oldPen = win::selectObject(dc, stockPens[0]);
    const win::HDC cells = win::createCompatibleDC(dc);
    win::selectObject(cells, strip->bitmap);
    const int inset = look.pressed ? 4 : 3;
    if (look.pressed)
        win::fillRect(dc, &r, win::getStockBrush(win::LTGRAY_BRUSH));
    win::bitBlt(dc, left + inset, top + inset, cw, h, cells, look.cell * cw, 0, win::SRCCOPY);
    win::deleteDC(cells);
    if (!look.pressed) {
        const win::HPEN white = stockPens[StockColourCount - 1];
        line(dc, white, left + 1, bottom - 1, left + 1, top + 1);
        line(dc, white, left + 1, top + 1, right, top + 1);
        line(dc, stockPens[8], right - 1, top + 1, right - 1, bottom);
        line(dc, stockPens[8], left + 1, bottom - 1, right, bottom - 1);
    }
    win::selectObject(dc, stockPens[0]);
    win::moveToEx(dc, left, top, nullptr);
    win::lineTo(dc, right, top);
    win::lineTo(dc, right, bottom);
    win::lineTo(dc, left, bottom);
    win::lineTo(dc, left, top);
    if (look.pressed) {
        line(dc, stockPens[8], left + 1, bottom - 1, left + 1, top + 1);
        line(dc, stockPens[8], left + 1, top + 1, right, top + 1);
    }
    win::selectObject(dc, oldPen);
}
