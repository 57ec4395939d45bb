/*
 * Holds the process-wide game state and builds data paths, for which dataFolder must already be
 * set.
 */
#include "core/GameState.h"

#include "platform/win/FileSystem.h"

int gameMode = 0;
bool quitRequested = false;
bool soundSwitch = false;
std::string dataFolder;
std::string runtimeFolder;

std::string dataPath(const char* sub, const char* name)
{
    return win::resolvePath(dataFolder + "/" + sub + "/" + name);
}
