#pragma once
// What the frame stepper reads of an animation: its frame count and its control word.

#include <cstdint>

struct AnimationDescriptor {
    std::int32_t frameCount = 0;   // n
    std::uint32_t control = 0;     // bits 0 to 2 the mode, bits 4 to 11 the divisor d

    int mode() const { return static_cast<int>(control & 7); }
    int divisor() const { return static_cast<int>((control >> 4) & 0xFF); }
};

// The frame to show after frame on this tick. Mode 0 and 5 hold the frame; the others advance
// only on every (d + 1)-th tick: 1 steps within the frame's block of n frames, 2 loops, 3 draws at
// random, 4 loops over 1 to n - 1 leaving the rest frame 0 alone, 6 plays one pass from rest now
// and then, 7 plays once and holds the last frame. Modes 3 and 6 draw from the program's random
// generator.
int stepAnimationFrame(const AnimationDescriptor& descriptor, int frame, int tick);
// True in mode 7 once frame has reached n - 1.
bool isAnimationAtEnd(const AnimationDescriptor& descriptor, int frame);
