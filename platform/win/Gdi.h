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

constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr DWORD VARIABLE_PITCH = 2;
constexpr DWORD FF_ROMAN = 0x10;
constexpr DWORD FF_SWISS = 0x20;
constexpr DWORD FF_MODERN = 0x30;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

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
// Deleting a stock font does nothing.
BOOL deleteObject(HFONT font);
bool getFontRequest(HFONT font, FontRequest* request);
// ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEFAULT_GUI_FONT; null otherwise.
HFONT getStockFont(int index);
// Size in pixels of a text line drawn in the font (the dialog layer's face for it); the control
// font's extent (getTextExtent) for none.
SIZE getTextExtentOf(HFONT font, const char* text);

// False for a handle that is not a live object (or a null pen or brush).
bool getPenColour(HPEN pen, COLORREF* colour);
bool getBrushColour(HBRUSH brush, COLORREF* colour);

} // namespace win
