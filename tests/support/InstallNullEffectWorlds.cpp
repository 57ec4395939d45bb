// Linked into the test programs whose code reaches the particles or the weather outside a test
// world of its own: the null worlds stand installed from the start, as the game's own are from its
// set-up. A test that installs its world puts back the one it replaced.

#include "tests/support/NullPoofWorld.h"
#include "tests/support/NullWeatherWorld.h"

namespace {

// Never destroyed: the weather's own destructor may still ask at exit.
NullPoofWorld* const nullPoofWorld = new NullPoofWorld;
NullWeatherWorld* const nullWeatherWorld = new NullWeatherWorld;
[[maybe_unused]] const bool nullEffectWorldsInstalled =
    (PoofWorld::install(nullPoofWorld), WeatherWorld::install(nullWeatherWorld), true);

} // namespace
