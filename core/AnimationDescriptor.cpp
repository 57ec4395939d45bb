#include "core/AnimationDescriptor.h"

#include "core/Random.h"

namespace {

// Mode 2: the next frame, back to 0 once it reaches n.
int loopOnce(std::int64_t frame, std::int64_t n)
{
    const std::int64_t next = frame + 1;
    return next >= n ? 0 : static_cast<int>(next);
}

// The next frame within frame's block of n frames (n > 0), wrapping to the block's first frame.
std::int64_t nextInBlock(std::int64_t frame, std::int64_t n)
{
    return frame - frame % n + (frame + 1) % n;
}

// A frame of a later block goes to, and stays at, its block's first frame.
int keepInFirstBlock(std::int64_t g, std::int64_t n)
{
    return static_cast<int>(g < n ? g : g - g % n);
}

} // namespace

int stepAnimationFrame(const AnimationDescriptor& descriptor, int frame, int tick)
{
    const int mode = descriptor.mode();
    if (mode == 0)
        return frame;
    const int d = descriptor.divisor();
    if (tick % (d + 1) != 0)
        return frame;
    const std::int64_t n = descriptor.frameCount;
    const std::int64_t f = frame;

    switch (mode) {
    case 1:
        if (n <= 1)
            return loopOnce(f, n);
        if (f < 0)
            return frame;
        return keepInFirstBlock(nextInBlock(f, n), n);
    case 2:
        return loopOnce(f, n);
    case 3:
        if (n == 0)
            return randomBelow(0);
        if (n == 1)
            return randomBelow(2) == 0 ? frame : randomBelow(1);
        return frame;
    case 4: {
        if (f == 0)
            return 0;
        if (f == 1)
            return n > 2 ? 2 : 1;
        if (f < 0 || n <= 0 || f % n == 0)
            return frame;
        std::int64_t g = nextInBlock(f, n);
        if (g % n == 0)
            ++g;   // each block's first frame is skipped
        return keepInFirstBlock(g, n);
    }
    case 5:
        return frame;
    case 6: {
        if (f != 0)
            return loopOnce(f, n);
        const int h = d / 2;
        if (h != 0 && randomBelow(h) != 0)
            return 0;
        return randomBelow(100) < 7 ? 1 : 0;
    }
    default:   // 7
        return f < n - 1 ? frame + 1 : frame;
    }
}

bool isAnimationAtEnd(const AnimationDescriptor& descriptor, int frame)
{
    return descriptor.mode() == 7 && static_cast<std::int64_t>(frame) >= static_cast<std::int64_t>(descriptor.frameCount) - 1;
}
