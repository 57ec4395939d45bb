#include "effects/weather/WeatherWorld.h"

#include "scene/Element.h"

namespace {
WeatherWorld nullWorld;
WeatherWorld* installed = nullptr;
} // namespace

WeatherWorld::WeatherWorld() = default;
WeatherWorld::~WeatherWorld() = default;

std::unique_ptr<Element> WeatherWorld::buildTypeElement(int)
{
    return nullptr;
}

WeatherWorld& WeatherWorld::get()
{
    return installed ? *installed : nullWorld;
}

void WeatherWorld::install(WeatherWorld* world)
{
    installed = world;
}
