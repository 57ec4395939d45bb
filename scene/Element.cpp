#include "scene/Element.h"

#include "scene/ElementInstance.h"

Element::Element() = default;

Element::~Element()
{
    if (drawList)
        drawList->remove(this);
}

void Element::setRoot(std::unique_ptr<ElementInstance> root)
{
    root_ = std::move(root);
}

bool Element::readHeader(int, Header&)
{
    return false;
}

Element* buildAppearanceElement(int)
{
    return nullptr;
}
