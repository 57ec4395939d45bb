/*
 * Holds the one shared set of hooks and falls back on the system tick count.
 */
#include "motion/cameras/CameraEffectHooks.h"

#include "platform/win/Time.h"

CameraEffectHooks& CameraEffectHooks::get()
{
    static CameraEffectHooks hooks;
    return hooks;
}

std::uint32_t CameraEffectHooks::tick() const
{
    return now ? now() : static_cast<std::uint32_t>(win::getTickCount());
}
