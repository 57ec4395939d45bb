#pragma once
// The steerable vehicle's heads-up hooks on the running game's interface bar.

void installGameVehicleHooks();
