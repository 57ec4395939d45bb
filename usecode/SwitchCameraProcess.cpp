/*
 * Counts frame time down in arg, then switches the camera mode once and ends.
 */
#include "usecode/SwitchCameraProcess.h"

#include "usecode/UsecodeWorld.h"

SwitchCameraProcess::SwitchCameraProcess()
{
    setName("SwitchCameraProcess");
    procType = type;
}

SwitchCameraProcess::SwitchCameraProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("SwitchCameraProcess");
    procType = type;
    arg = countdownMs;
}

void SwitchCameraProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    // Without a world the step is 0, so the countdown stands still until there is one.
    const auto step = static_cast<std::int32_t>(world ? world->frameStep() : 0);
    if (arg < step) {
        if (world)
            world->setCameraMode(cameraMode);
        fail();
        return;
    }
    arg -= step;
}
