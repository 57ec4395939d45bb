#include "effects/PoofWorld.h"

namespace poofworld {
PoofWorld nullWorld;
PoofWorld* installed = nullptr;
} // namespace poofworld

PoofWorld& PoofWorld::get()
{
    return poofworld::installed ? *poofworld::installed : poofworld::nullWorld;
}

void PoofWorld::install(PoofWorld* world)
{
    poofworld::installed = world;
}
