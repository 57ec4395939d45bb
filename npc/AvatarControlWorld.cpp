/*
 * Holds the single pointer through which the avatar control reaches the game; asking while it is
 * null prints a message and aborts the program.
 */
#include "npc/AvatarControlWorld.h"

#include <cstdio>
#include <cstdlib>

namespace avatarcontrolworld {

AvatarControlWorld* installed = nullptr;

} // namespace avatarcontrolworld

AvatarControlWorld& avatarControlWorld()
{
    if (!avatarcontrolworld::installed) {
        std::fputs("avatar control: asked before the game installed its answers\n", stderr);
        std::abort();
    }
    return *avatarcontrolworld::installed;
}

void setAvatarControlWorld(AvatarControlWorld* world)
{
    avatarcontrolworld::installed = world;
}
