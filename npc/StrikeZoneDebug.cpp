/*
 * Collects strike spheres stamped with their creation tick and drops them again by age. The
 * constructor registers the object as the shared instance, which forget terminates and releases.
 */
#include "npc/StrikeZoneDebug.h"

#include <algorithm>

#include "platform/win/Time.h"

namespace strikezonedebug {

std::uint32_t now()
{
    return StrikeZoneDebug::tickCount ? StrikeZoneDebug::tickCount() : win::getTickCount();
}

} // namespace strikezonedebug

StrikeZoneDebug::StrikeZoneDebug()
{
    setName("StrikeZone Debug");
    procType = 0;
    setRunMask(runMask);
    instance_ = this;
}

StrikeZoneDebug::~StrikeZoneDebug()
{
    // A newer object may have taken over the pointer, so only the registered one clears it.
    if (instance_ == this)
        instance_ = nullptr;
}

void StrikeZoneDebug::forget()
{
    if (instance_)
        instance_->terminate();
    instance_ = nullptr;
}

void StrikeZoneDebug::addZone(const Sphere& sphere)
{
    zones_.push_back(Zone{sphere, strikezonedebug::now()});
}

void StrikeZoneDebug::prune()
{
    const std::uint32_t t = strikezonedebug::now();
    // The unsigned difference survives a wrap of the tick count: made at 0xFFFFFF00 and checked at
    // 0x100, a zone is 512 ms old.
    std::erase_if(zones_, [t](const Zone& zone) { return t - zone.tick >= expiryMs; });
}
