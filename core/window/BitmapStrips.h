#pragma once
// Bitmap strips: bitmap resources of the program cut into cells of equal width, which owner-drawn
// bound buttons show; and the painter of those buttons. Main thread only.

#include "platform/win/ControlTypes.h"

struct BoundButtonLook;

constexpr int BitmapStripCapacity = 10;

// The strip's bitmap, loaded from frameworkInstance under the resource id the first time. Null
// when the resource is missing or all 10 strips are taken by other ids.
win::HBITMAP loadBitmapStrip(int id, int cellWidth);
// The strip of that id as loaded; false when it never was.
bool findBitmapStrip(int id, win::HBITMAP* bitmap, int* cellWidth);
// Frees every strip (framework shut-down).
void releaseBitmapStrips();

// Paints a bound owner-drawn button into drawItem's context: the look's cell with a raised or a
// pressed edge. Nothing is drawn when the strip was never loaded.
void paintBoundButton(const win::DRAWITEMSTRUCT& drawItem, const BoundButtonLook& look);
