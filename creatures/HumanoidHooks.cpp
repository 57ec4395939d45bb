/*
 * Holds the one hook table shared by all callers, created with null hooks on first use.
 */
#include "creatures/HumanoidHooks.h"

HumanoidHooks& HumanoidHooks::get()
{
    static HumanoidHooks hooks;
    return hooks;
}
