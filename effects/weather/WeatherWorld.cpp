/*
 * Passes the static get and install calls on to one InstalledHost object, which keeps track of the
 * world now in use.
 */
#include "effects/weather/WeatherWorld.h"

#include "core/InstalledHost.h"

namespace weatherworld {

InstalledHost<WeatherWorld> installed("WeatherWorld");

} // namespace weatherworld

WeatherWorld::WeatherWorld() = default;
WeatherWorld::~WeatherWorld() = default;

WeatherWorld& WeatherWorld::get()
{
    return weatherworld::installed.get();
}

WeatherWorld* WeatherWorld::install(WeatherWorld* world)
{
    return weatherworld::installed.install(world);
}
