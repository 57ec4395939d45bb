/*
 * Holds the one installed particle world and hands it to callers, who need no pointer of their
 * own.
 */
#include "effects/PoofWorld.h"

#include "core/InstalledHost.h"

namespace poofworld {

InstalledHost<PoofWorld> installed("PoofWorld");

} // namespace poofworld

PoofWorld& PoofWorld::get()
{
    return poofworld::installed.get();
}

PoofWorld* PoofWorld::install(PoofWorld* world)
{
    return poofworld::installed.install(world);
}
