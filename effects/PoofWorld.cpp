#include "effects/PoofWorld.h"

namespace {
PoofWorld nullWorld;
PoofWorld* installed = nullptr;
} // namespace

PoofWorld& PoofWorld::get()
{
    return installed ? *installed : nullWorld;
}

void PoofWorld::install(PoofWorld* world)
{
    installed = world;
}
