/*
 * Holds the one shared set of hooks, made on first use.
 */
#include "creatures/AvatarMoveHooks.h"

AvatarMoveHooks& AvatarMoveHooks::get()
{
    static AvatarMoveHooks hooks;
    return hooks;
}
