/*
 * Switches one coloured light on an item by removing it and, when wanted, creating it anew, with
 * the colour serving to find it again.
 */
#include "npc/HelmetLight.h"

#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

void setHelmetLight(Item* wearer, bool on)
{
    if (!lightManager || !Item::isLive(wearer))
        return;
    const std::uint32_t row = ItemHandle(wearer).getIndex();
    // Removing before both cases keeps a repeated switch-on from leaving two lights of this colour
    // on the row.
    lightManager->removeLightByColour(row, HelmetLight::red, HelmetLight::green, HelmetLight::blue, false);
    Element* model = wearer->getElement();
    if (on) {
        LightSource::Params params;
        params.red = HelmetLight::red;
        params.green = HelmetLight::green;
        params.blue = HelmetLight::blue;
        params.position = Vector3::fromPosition(wearer->getWorldPosition());
        params.radius = HelmetLight::radius;
        auto* light = new LightSource(params);
        // Without a model the light sits 10 units above the item's position.
        light->setOffset(Vector3(0.0f, 0.0f, (model ? model->maximum.z : 0.0f) + HelmetLight::aboveModel));
        lightManager->adoptLight(light, row, false);
    }
    if (model)
        lightManager->invalidateElementLighting(model, 0);
}
