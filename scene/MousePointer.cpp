#include "scene/MousePointer.h"

void MousePointer::init(int centreX, int centreY, int bitmap)
{
    x_ = centreX;
    y_ = centreY;
    bitmap_ = bitmap;
}
