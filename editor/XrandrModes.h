#pragma once
// The display modes of the X screen through XRandR.

#include "editor/DisplayMode.h"

#include <vector>

// Every mode of the screen's outputs in XRandR's order; empty when the application does not run
// on X or the server lacks XRandR (or the program was built without it).
std::vector<DisplayMode> XrandrDisplayModes();
