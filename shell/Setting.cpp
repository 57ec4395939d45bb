/*
 * Stores option values through the Windows profile call, whose failure becomes a false return.
 */
#include "shell/Setting.h"

#include "platform/win/Profile.h"

#include <cstdio>

bool IntSetting::write(const char* iniPath) const
{
    // The longest 32-bit value, 4294967295, takes 11 bytes with its terminating zero.
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return win::writePrivateProfileString(section, key, text, iniPath) != win::FALSE;
}

bool HiddenIntSetting::write(const char*) const { return true; }

bool StringSetting::write(const char* iniPath) const
{
    return win::writePrivateProfileString(section, key, value, iniPath) != win::FALSE;
}
