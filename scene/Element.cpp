#include "scene/Element.h"

#include "scene/ElementInstance.h"

#include "core/BackgroundLoader.h"
#include "core/CrashBox.h"

namespace {

Element::HeaderReader headerReader = nullptr;

} // namespace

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

bool Element::readHeader(int appearance, Header& header)
{
    return headerReader && headerReader(appearance, header);
}

void Element::setHeaderReader(HeaderReader reader)
{
    headerReader = reader;
}

Element* buildAppearanceElement(int)
{
    return nullptr;
}

Element* getAppearanceElement(int appearanceId)
{
    if (appearanceId < 0 || appearanceId >= 8000)
        appearanceId = 0;
    Element* element = nullptr;
    BackgroundLoader::buildInstanceNow(&element, appearanceId);
    if (!element && loaderB && appearanceId != 0) {
        logMessage("Appearance %d\n", appearanceId);
        BackgroundLoader::buildInstanceNow(&element, 0);
    }
    return element;
}
