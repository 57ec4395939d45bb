/*
 * Draws in software into pixel blocks held in memory, reached through handles that are keys into
 * maps. A context holds the selected tools and the current position but no pixels; each drawing
 * call resolves it to a surface, either that of its window or that of its selected bitmap, and
 * fails or draws nothing if there is none. Window surfaces outlive the contexts made over them, so
 * what was drawn remains after releaseDC. Pixels are written through one clipping function, while
 * bitmaps, contexts, window surfaces and resources live in shared maps without locking.
 */
#include "platform/win/Drawing.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/win/ControlTypes.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace win {
namespace drawing {

constexpr COLORREF buttonFace = RGB(192, 192, 192);

// pixels holds width x height entries, row after row: in a surface 10 wide, (3, 2) is entry 2 * 10
// + 3 = 23. Whoever changes the size must replace the pixels with it.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
};

struct Context {
    HWND window = nullptr;        // a window's context; null for a memory context
    HBITMAP bitmap = nullptr;     // a memory context's selected bitmap
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    int bkMode = OPAQUE;
    POINT position;
};

struct Resource {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
};

// Contexts and bitmaps draw from this one counter, so a handle of one kind is not found among the
// other, and a deleted handle does not come to mean a newer object.
std::uintptr_t nextHandle = 0x100000;
std::unordered_map<std::uintptr_t, Surface> bitmaps;
std::unordered_map<std::uintptr_t, Context> contexts;
std::map<HWND, Surface> windowSurfaces;
std::map<std::string, Resource> resources;

std::string resourceKey(const char* name)
{
    // Identifier 101 is stored as "#101", so it cannot clash with a name unless that name is
    // spelled the same way.
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return name ? name : "";
}

// The pointer holds until that context is deleted; adding further contexts to the map does not
// move it.
Context* contextOf(HDC dc)
{
    auto it = contexts.find(reinterpret_cast<std::uintptr_t>(dc));
    return it == contexts.end() ? nullptr : &it->second;
}

Surface* bitmapOf(HBITMAP bitmap)
{
    auto it = bitmaps.find(reinterpret_cast<std::uintptr_t>(bitmap));
    return it == bitmaps.end() ? nullptr : &it->second;
}

// A window takes precedence over a bitmap. A memory context with nothing selected looks up key 0,
// which is never issued, and so gets null.
Surface* surfaceOf(const Context& c)
{
    if (c.window) {
        auto it = windowSurfaces.find(c.window);
        return it == windowSurfaces.end() || !isWindow(c.window) ? nullptr : &it->second;
    }
    return bitmapOf(c.bitmap);
}

Surface* surfaceOf(HDC dc)
{
    Context* c = contextOf(dc);
    return c ? surfaceOf(*c) : nullptr;
}

// Points outside are dropped here, so callers such as lineTo need not clip. The mask clears the
// top byte, which keeps a stored pixel distinct from CLR_INVALID.
void plot(Surface& s, int x, int y, COLORREF colour)
{
    if (x >= 0 && y >= 0 && x < s.width && y < s.height)
        s.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)] = colour & 0xFFFFFF;
}

// Fills in the black pen and white brush where none was given, so a new context can draw at once.
HDC makeContext(Context c)
{
    const std::uintptr_t key = nextHandle++;
    if (!c.pen)
        c.pen = getStockPen(BLACK_PEN);
    if (!c.brush)
        c.brush = getStockBrush(WHITE_BRUSH);
    contexts.emplace(key, c);
    return reinterpret_cast<HDC>(key);
}

// Surfaces of destroyed windows are dropped when the next window context is made.
void dropDeadSurfaces()
{
    for (auto it = windowSurfaces.begin(); it != windowSurfaces.end();)
        it = isWindow(it->first) ? std::next(it) : windowSurfaces.erase(it);
}

} // namespace drawing

void registerBitmapResource(HINSTANCE, const char* name, int width, int height, std::vector<COLORREF> pixels)
{
    if (width <= 0 || height <= 0)
        return;
    // Makes the count match the size: missing pixels become black, surplus ones are cut off.
    // loadBitmap relies on this when it reads the full width x height.
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    drawing::resources[drawing::resourceKey(name)] = drawing::Resource{width, height, std::move(pixels)};
}

void unregisterBitmapResource(HINSTANCE, const char* name) { drawing::resources.erase(drawing::resourceKey(name)); }

HBITMAP loadBitmap(HINSTANCE, const char* name)
{
    auto it = drawing::resources.find(drawing::resourceKey(name));
    if (it == drawing::resources.end())
        return nullptr;
    // The bitmap gets its own pixels, so drawing on it or deleting it leaves the resource as it
    // was.
    return createBitmap(it->second.width, it->second.height, it->second.pixels.data());
}

HBITMAP createBitmap(int width, int height, const COLORREF* pixels)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    drawing::Surface s{width, height, std::vector<COLORREF>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)};
    if (pixels)
        for (std::size_t i = 0; i < s.pixels.size(); ++i)
            s.pixels[i] = pixels[i] & 0xFFFFFF;
    const std::uintptr_t key = drawing::nextHandle++;
    drawing::bitmaps.emplace(key, std::move(s));
    return reinterpret_cast<HBITMAP>(key);
}

// Refuses a bitmap that any context still holds. Select another one (or null) into that context,
// or delete the context, before calling this.
BOOL deleteObject(HBITMAP bitmap)
{
    const auto key = reinterpret_cast<std::uintptr_t>(bitmap);
    if (!drawing::bitmaps.count(key))
        return FALSE;
    for (auto& [handle, c] : drawing::contexts)
        if (c.bitmap == bitmap)
            return FALSE;   // still selected into a context
    drawing::bitmaps.erase(key);
    return TRUE;
}

bool getBitmapSize(HBITMAP bitmap, SIZE* size)
{
    const drawing::Surface* s = drawing::bitmapOf(bitmap);
    if (!s)
        return false;
    if (size)
        *size = SIZE{s->width, s->height};
    return true;
}

// The pointer leads into the bitmap's own storage: later drawing shows through it, and it ends
// with deleteObject.
const COLORREF* bitmapPixels(HBITMAP bitmap)
{
    const drawing::Surface* s = drawing::bitmapOf(bitmap);
    return s ? s->pixels.data() : nullptr;
}

HDC createCompatibleDC(HDC) { return drawing::makeContext(drawing::Context{}); }

BOOL deleteDC(HDC dc) { return drawing::contexts.erase(reinterpret_cast<std::uintptr_t>(dc)) ? TRUE : FALSE; }

HDC getDC(HWND window)
{
    RECT client;
    if (!isWindow(window) || !getClientRect(window, &client))
        return nullptr;
    drawing::dropDeadSurfaces();
    const int width = std::max<int>(0, client.right - client.left);
    const int height = std::max<int>(0, client.bottom - client.top);
    drawing::Surface& s = drawing::windowSurfaces[window];
    // A changed client area gets a new grey block with the common part copied over. Going from 100
    // x 50 to 120 x 40 keeps 100 x 40 pixels, adds 20 grey columns and loses the lowest 10 rows. A
    // first call starts from 0 x 0, so everything is grey.
    if (s.width != width || s.height != height) {
        drawing::Surface grown{width, height,
                               std::vector<COLORREF>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), drawing::buttonFace)};
        for (int y = 0; y < std::min(height, s.height); ++y)
            for (int x = 0; x < std::min(width, s.width); ++x)
                grown.pixels[static_cast<std::size_t>(y * width + x)] = s.pixels[static_cast<std::size_t>(y * s.width + x)];
        s = std::move(grown);
    }
    drawing::Context c;
    c.window = window;
    return drawing::makeContext(c);
}

int releaseDC(HWND, HDC dc) { return deleteDC(dc); }

// The pixel pointer is good only until a later getDC resizes this surface or drops it with its
// destroyed window.
bool windowSurface(HWND window, SIZE* size, const COLORREF** pixels)
{
    auto it = drawing::windowSurfaces.find(window);
    if (it == drawing::windowSurfaces.end() || !isWindow(window))
        return false;
    if (size)
        *size = SIZE{it->second.width, it->second.height};
    if (pixels)
        *pixels = it->second.pixels.data();
    return true;
}

namespace drawing {

// Puts value into the context's slot; answers what was there (null for no context).
template <typename Handle>
Handle select(HDC dc, Handle Context::*slot, Handle value)
{
    Context* c = contextOf(dc);
    if (!c)
        return nullptr;
    const Handle old = c->*slot;
    c->*slot = value;
    return old;
}

} // namespace drawing

// Null as bitmap deselects the current one. A null answer can mean failure or simply that nothing
// was selected before.
HBITMAP selectObject(HDC dc, HBITMAP bitmap)
{
    const drawing::Context* c = drawing::contextOf(dc);
    if (!c || c->window || (bitmap && !drawing::bitmapOf(bitmap)))
        return nullptr;
    return drawing::select(dc, &drawing::Context::bitmap, bitmap);
}

// Pens, brushes and fonts are stored unchecked; a pen is only resolved to a colour when lineTo
// uses it.
HPEN selectObject(HDC dc, HPEN pen) { return drawing::select(dc, &drawing::Context::pen, pen); }
HBRUSH selectObject(HDC dc, HBRUSH brush) { return drawing::select(dc, &drawing::Context::brush, brush); }
HFONT selectObject(HDC dc, HFONT font) { return drawing::select(dc, &drawing::Context::font, font); }

int setBkMode(HDC dc, int mode)
{
    drawing::Context* c = drawing::contextOf(dc);
    // Both modes are nonzero, so 0 can stand for an error.
    if (!c || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int old = c->bkMode;
    c->bkMode = mode;
    return old;
}

int getBkMode(HDC dc)
{
    const drawing::Context* c = drawing::contextOf(dc);
    return c ? c->bkMode : 0;
}

COLORREF getPixel(HDC dc, int x, int y)
{
    const drawing::Surface* s = drawing::surfaceOf(dc);
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height)
        return CLR_INVALID;
    return s->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->width) + static_cast<std::size_t>(x)];
}

COLORREF setPixel(HDC dc, int x, int y, COLORREF colour)
{
    drawing::Surface* s = drawing::surfaceOf(dc);
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height)
        return CLR_INVALID;
    drawing::plot(*s, x, y, colour);
    return colour & 0xFFFFFF;
}

int fillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    drawing::Surface* s = drawing::surfaceOf(dc);
    COLORREF colour = 0;
    if (!s || !rect || !getBrushColour(brush, &colour))
        return 0;
    // The rectangle is cut to the surface before the loops: left -5 and right 10 on a surface 8
    // wide fill columns 0 to 7. An empty or fully outside rectangle fills nothing and still
    // answers 1.
    const int left = std::max<int>(0, rect->left), right = std::min<int>(s->width, rect->right);
    const int top = std::max<int>(0, rect->top), bottom = std::min<int>(s->height, rect->bottom);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            drawing::plot(*s, x, y, colour);
    return 1;
}

BOOL moveToEx(HDC dc, int x, int y, POINT* old)
{
    drawing::Context* c = drawing::contextOf(dc);
    if (!c)
        return FALSE;
    if (old)
        *old = c->position;
    c->position = POINT{x, y};
    return TRUE;
}

BOOL lineTo(HDC dc, int x, int y)
{
    drawing::Context* c = drawing::contextOf(dc);
    if (!c)
        return FALSE;
    drawing::Surface* s = drawing::surfaceOf(*c);
    COLORREF colour = 0;
    if (s && getPenColour(c->pen, &colour)) {
        // Bresenham from the current position; the end point is left out.
        int x0 = c->position.x, y0 = c->position.y;
        const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
        const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
        // error weighs steps in x against steps in y. From (0, 0) to (4, 2), dx is 4, dy is -2 and
        // error starts at 2; the points drawn are (0, 0), (1, 1), (2, 1) and (3, 2). A line to its
        // own start draws nothing.
        int error = dx + dy;
        while (x0 != x || y0 != y) {
            drawing::plot(*s, x0, y0, colour);
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }
    // The position moves even if there was no surface or pen colour to draw with, so a chain of
    // lines keeps its shape.
    c->position = POINT{x, y};
    return TRUE;
}

BOOL bitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    drawing::Surface* to = drawing::surfaceOf(dc);
    const drawing::Surface* found = drawing::surfaceOf(source);
    if (!to || !found || rop != SRCCOPY)
        return FALSE;
    // A copy within one surface reads what was there before.
    const drawing::Surface copy = to == found ? *found : drawing::Surface{};
    // Without the copy, moving the row A B C one pixel to the right in place would read pixels
    // already overwritten and give A A A instead of A A B.
    const drawing::Surface& from = to == found ? copy : *found;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const int fx = sourceX + col, fy = sourceY + row;
            // Where the source has no pixel, the destination keeps what it had. A width or height
            // of 0 or less copies nothing and still answers TRUE.
            if (fx >= 0 && fy >= 0 && fx < from.width && fy < from.height)
                drawing::plot(*to, x + col, y + row, from.pixels[static_cast<std::size_t>(fy * from.width + fx)]);
        }
    return TRUE;
}

} // namespace win
