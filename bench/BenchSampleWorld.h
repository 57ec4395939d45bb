#pragma once
// The sample world (data/sample-world.json) built into a folder for the benchmarks that run the game.

#include <string>

// False with the reason in error.
bool buildSampleWorld(const std::string& folder, std::string& error);
// Its art (data/sample-art.json) into the same folder.
bool buildSampleArt(const std::string& folder, std::string& error);

// A fresh folder under the temporary folder holding the sample world and its art, with the game's
// program folder set to it, for the benchmarks that start the whole game headless (initRuntime and
// initGame). Empty, with the reason in error, when it cannot be built.
std::string prepareSampleRuntime(const char* folderName, std::string& error);

class GameApp;
class GameMapTable;

// The game object started on the sample world's start map, in a fresh folder under the temporary
// folder, with the framework running.
struct SampleGame {
    std::string folder;
    GameMapTable* maps = nullptr;
    GameApp* app = nullptr;
};
// False with the reason in error (whatever was started is stopped again).
bool startSampleGame(const char* folderName, SampleGame& game, std::string& error);
void stopSampleGame(SampleGame& game);
