#include "npc/AvatarControlWorld.h"

namespace {

AvatarControlWorld defaults;
AvatarControlWorld* installed = nullptr;

} // namespace

AvatarControlWorld& avatarControlWorld()
{
    return installed ? *installed : defaults;
}

void setAvatarControlWorld(AvatarControlWorld* world)
{
    installed = world;
}
