#pragma once
// Process-wide state of the running game, shared by the shell and the world model.

#include <string>

// 0 no game, 1 playing, 2 shutting down, 3 building the game object or changing maps.
extern int gameMode;
constexpr int GameModeShuttingDown = 2;

// Set by the quit commands; the main loop then destroys the game window.
extern bool quitRequested;

// On from start-up stage one for the rest of the run; sound is started and used only while it is on.
extern bool soundSwitch;

// The folder that holds options.ini, without a trailing separator: the base of every data path.
extern std::string dataFolder;

// The fall-back folder of the item-pool files.
extern std::string runtimeFolder;

// dataFolder + "/" + sub + "/" + name, with each existing component found regardless of case.
std::string dataPath(const char* sub, const char* name);
