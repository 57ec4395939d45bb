#pragma once
// A delay in milliseconds of game time counted down by the frame's step.

#include <cstdint>

// True while the delay still ran at this frame: it is lowered by the step (to 0 at the least).
inline bool countDownDelay(std::uint32_t& delay, std::uint32_t step)
{
    if (delay == 0)
        return false;
    delay = step > delay ? 0 : delay - step;
    return true;
}
