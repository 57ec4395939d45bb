#pragma once
// Pens, brushes and fonts as far as the callers keep them: handles that remember their colour or
// what was asked of the font. Stock objects exist for the whole run and deleting them does nothing.

#include "platform/win/WinTypes.h"

#include <string>

namespace win {

// WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH; null otherwise.
HBRUSH getStockBrush(int index);
// WHITE_PEN, BLACK_PEN, NULL_PEN; null otherwise.
HPEN getStockPen(int index);

HPEN createPen(int style, int width, COLORREF colour);
HBRUSH createSolidBrush(COLORREF colour);
// FALSE for a handle that is not a live object.
BOOL deleteObject(HPEN pen);
BOOL deleteObject(HBRUSH brush);

// What a font was made with; the dialog layer draws it in the nearest face it has.
struct FontRequest {
    int height = 0;
    int width = 0;
    int weight = 0;
    DWORD pitchAndFamily = 0;
    std::string face;
};
HFONT createFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face);
BOOL deleteObject(HFONT font);
bool getFontRequest(HFONT font, FontRequest* request);

// False for a handle that is not a live object (or a null pen or brush).
bool getPenColour(HPEN pen, COLORREF* colour);
bool getBrushColour(HBRUSH brush, COLORREF* colour);

} // namespace win
