#include "scene/Element.h"

Element::~Element() = default;

bool Element::readHeader(int, Header&)
{
    return false;
}
