/*
 * Runs the countdown in signed milliseconds, so it may pass below zero, and refills it from the
 * stored initial time.
 */
#include "usecode/Wait.h"

#include "usecode/UsecodeWorld.h"

Wait::Wait(std::int32_t milliseconds) : remaining_(milliseconds), initial_(milliseconds)
{
    setName("Wait");
    procType = 0;
    setRunMask(waitRunMask);
}

void Wait::run()
{
    const UsecodeWorld* world = usecodeWorld();
    // Without a world the step is 0 and the time stands still.
    remaining_ -= static_cast<std::int32_t>(world ? world->unstoppedFrameStep() : 0);
    if (remaining_ <= 0)
        timeOut();
}

void Wait::restart()
{
    remaining_ = initial_;
}
