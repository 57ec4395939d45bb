#pragma once
// The storm map for talk tests: every point has rain (weather 3).

#include "effects/weather/WeatherWorld.h"

class RainyWorld : public WeatherWorld {
public:
    int mapNumber() override { return 61; }
};
