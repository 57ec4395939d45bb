/*
 * Keeps byte flags in one array, either its own or one bound from outside; get and set check the
 * index against count.
 */
#include "talk/GlobalFlags.h"

#include <cstring>

namespace {
std::uint8_t ownFlags[GlobalFlags::count] = {};
std::uint8_t* flags = ownFlags;
} // namespace

void bindGlobalFlags(std::uint8_t* array)
{
    // Null returns to the own array; no flags are copied on a switch.
    flags = array ? array : ownFlags;
}

std::uint8_t GlobalFlags::get(int flag)
{
    return flag >= 0 && flag < count ? flags[flag] : 0;
}

void GlobalFlags::set(int flag, std::uint8_t value)
{
    if (flag >= 0 && flag < count)
        flags[flag] = value;
}

void GlobalFlags::clearAll()
{
    std::memset(flags, 0, count);
}
