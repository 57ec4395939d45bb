#include "scene/LightManager.h"

LightManager* lightManager = nullptr;

LightManager::LightManager()
{
    lightManager = this;
}

LightManager::~LightManager()
{
    if (lightManager == this)
        lightManager = nullptr;
}

void LightManager::removeAll()
{
}

void LightManager::update()
{
}

void LightManager::getColourScale(float& red, float& green, float& blue) const
{
    red = green = blue = 1.0f;
}
