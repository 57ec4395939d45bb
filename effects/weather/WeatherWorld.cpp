#include "effects/weather/WeatherWorld.h"

#include "scene/Element.h"

namespace {
WeatherWorld* installed = nullptr;

// Never destroyed: the weather's own destructor may still ask it at exit.
WeatherWorld& nullWorld()
{
    static WeatherWorld* world = new WeatherWorld;
    return *world;
}
} // namespace

WeatherWorld::WeatherWorld() = default;
WeatherWorld::~WeatherWorld() = default;

std::unique_ptr<Element> WeatherWorld::buildTypeElement(int)
{
    return nullptr;
}

WeatherWorld& WeatherWorld::get()
{
    return installed ? *installed : nullWorld();
}

void WeatherWorld::install(WeatherWorld* world)
{
    installed = world;
}
