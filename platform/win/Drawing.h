#pragma once
// Device contexts and bitmaps: what owner-drawn controls, colour answers and bitmap statics draw
// with. A bitmap is a block of 0x00BBGGRR pixels (top row first). A memory context draws into the
// bitmap selected into it; a window's context draws into the window's own surface, which the
// periphery painter shows for owner-drawn buttons and bitmap statics. Drawing is clipped to the
// surface. Main thread only.

#include <vector>

#include "platform/win/WinTypes.h"

namespace win {

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Bitmap resources of the program, by name or MAKEINTRESOURCEA id (the instance is ignored: one
// resource set per program). pixels holds width x height colours, top row first.
void registerBitmapResource(HINSTANCE instance, const char* name, int width, int height, std::vector<COLORREF> pixels);
void unregisterBitmapResource(HINSTANCE instance, const char* name);
// A new bitmap holding a copy of the resource; null when there is none.
HBITMAP loadBitmap(HINSTANCE instance, const char* name);
// A new width x height bitmap from pixels (black when null); null for a size that is not positive.
HBITMAP createBitmap(int width, int height, const COLORREF* pixels);
BOOL deleteObject(HBITMAP bitmap);
bool getBitmapSize(HBITMAP bitmap, SIZE* size);
// The pixels of a live bitmap, top row first; null otherwise.
const COLORREF* bitmapPixels(HBITMAP bitmap);

// A memory context without a surface until a bitmap is selected into it (the argument is ignored).
HDC createCompatibleDC(HDC reference);
BOOL deleteDC(HDC dc);
// A context over the window's surface, sized to its client area (kept across calls; grown areas
// are light grey). Null for an invalid window.
HDC getDC(HWND window);
int releaseDC(HWND window, HDC dc);
// The window's surface as last drawn: false when it never had one.
bool windowSurface(HWND window, SIZE* size, const COLORREF** pixels);

// Each answers what was selected before (a bitmap only in a memory context).
HBITMAP selectObject(HDC dc, HBITMAP bitmap);
HPEN selectObject(HDC dc, HPEN pen);
HBRUSH selectObject(HDC dc, HBRUSH brush);
HFONT selectObject(HDC dc, HFONT font);
// Background mode for text: TRANSPARENT or OPAQUE (the default); answers the old mode, 0 on error.
int setBkMode(HDC dc, int mode);
int getBkMode(HDC dc);

COLORREF getPixel(HDC dc, int x, int y);
COLORREF setPixel(HDC dc, int x, int y, COLORREF colour);
// Fills left..right-1 x top..bottom-1 with the brush's colour; 0 on error.
int fillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL moveToEx(HDC dc, int x, int y, POINT* old);
// A line in the selected pen from the current position up to, not including, (x, y), which becomes
// the current position.
BOOL lineTo(HDC dc, int x, int y);
// Copies width x height pixels from (sourceX, sourceY) of source to (x, y); only SRCCOPY.
BOOL bitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);

} // namespace win
