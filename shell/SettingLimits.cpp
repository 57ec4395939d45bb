/*
 * Checks a setting against an inclusive range and returns it, or a logged replacement; the ini
 * file is left alone.
 */
#include "shell/SettingLimits.h"

#include "core/CrashBox.h"

namespace {

int replaced(const char* key, int value, int low, int high, int taken)
{
    logMessage("%s %d is outside %d to %d: %d is taken in its place", key, value, low, high, taken);
    return taken;
}

} // namespace

int SettingLimits::clamped(const char* key, int value, int low, int high)
{
    // With low 1 and high 10, 0 gives 1, 12 gives 10, and 10 passes unlogged.
    if (value < low)
        return replaced(key, value, low, high, low);
    if (value > high)
        return replaced(key, value, low, high, high);
    return value;
}

int SettingLimits::orFallback(const char* key, int value, int low, int high, int fallback)
{
    if (value < low || value > high)
        return replaced(key, value, low, high, fallback);
    return value;
}
