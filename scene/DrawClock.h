#pragma once
// The millisecond clock of what the scene animates on its own time rather than by the frame step:
// the meshes' material frames, the screen overlays' animations, the lights' flicker and the turning
// parts of models. Unset, it reads the platform's tick count; a scripted run sets it to its paced
// time.

#include <cstdint>

class DrawClock {
public:
    using TickSource = std::uint32_t (*)();

    // Null gives the default, the platform's tick count.
    static void setTickSource(TickSource source);
    static bool hasTickSource();
    static std::uint32_t now();
};
