/*
 * Logs the requested name and reports failure without opening the file.
 */
#include "npc/AvatarStatsFile.h"

#include "core/CrashBox.h"

bool loadAvatarStatsFile(const char* name)
{
    logMessage("Character file %s not loaded\n", name);
    return false;
}
