#pragma once
// Pens and brushes as far as the callers keep them: handles that remember their colour. Stock
// objects exist for the whole run and deleting them does nothing.

#include "platform/win/WinTypes.h"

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

// False for a handle that is not a live object (or a null pen or brush).
bool getPenColour(HPEN pen, COLORREF* colour);
bool getBrushColour(HBRUSH brush, COLORREF* colour);

} // namespace win
