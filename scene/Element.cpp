#include "scene/Element.h"

Element::~Element() = default;

bool Element::readHeader(int, Header&)
{
    return false;
}

Element* buildAppearanceElement(int)
{
    return nullptr;
}
