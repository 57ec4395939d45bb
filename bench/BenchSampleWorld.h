#pragma once
// The sample world (data/sample-world.json) built into a folder for the benchmarks that run the game.

#include <string>

// False with the reason in error.
bool buildSampleWorld(const std::string& folder, std::string& error);
// Its art (data/sample-art.json) into the same folder.
bool buildSampleArt(const std::string& folder, std::string& error);
