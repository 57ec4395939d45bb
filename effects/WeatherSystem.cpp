#include "effects/WeatherSystem.h"

WeatherSystem weatherSystem;

void WeatherSystem::update(std::uint32_t, std::int32_t)
{
}

void WeatherSystem::timeChanged(std::uint32_t, std::int32_t)
{
}
