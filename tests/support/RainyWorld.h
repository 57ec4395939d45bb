#pragma once
// The storm map for talk tests: every point has rain (weather 3).

#include "tests/support/NullWeatherWorld.h"

class RainyWorld : public NullWeatherWorld {
public:
    int mapNumber() override { return 61; }
};
