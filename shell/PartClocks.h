#pragma once
// The millisecond clock of the parts of the game that keep time of their own rather than by the
// frame step: the characters' animations and walks, the creatures' timers, the combat system's
// marker and music grace, the carried and wall torches, the blood spurts, the floating lanterns,
// the camera's effects and the weather's gusts, what the scene animates on its own time (material
// frames, overlays, light flicker, turning parts), the heads-up display and the clocks of the
// camera, the item drops and the breaking containers. Unset, each reads the platform's tick count;
// a scripted run hands them its paced time, so that Q7_FRAME_MS and the paced clock's wrap
// (Q7_CLOCK_NEAR_WRAP) reach every one of them as they reach the frame step.

#include <cstdint>

namespace partclocks {

using Source = std::uint32_t (*)();

// Hands source to every part's clock; null gives each its default, the platform's tick count.
void set(Source source);
// The clock as the parts read it: the source set, else the platform's tick count.
std::uint32_t now();

} // namespace partclocks
