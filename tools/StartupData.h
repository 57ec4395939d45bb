#pragma once
// The data the game needs to start, in a game folder (the folder of options.ini): the seven sound
// archives in sound, empty, and in static the type database of the 512 NPC body types with a
// type-name archive of as many entries without data, an empty trigger script archive, animation,
// enclosed-space, appearance and NPC schedule archives without entries, a highway network without
// roads, and the terrain of maps 0,
// 1, 2 and the start map 14.

#include <string>

class StartupData {
public:
    // The map a new game starts on.
    static constexpr int startMap = 14;
    // Creates the folders and writes the files, replacing existing ones. False, with the path that
    // could not be written in failedPath, on the first failure.
    static bool write(const std::string& gameFolder, std::string& failedPath);
    // Creates gameFolder/sound and gameFolder/static and writes the seven sound archives (speech,
    // music, samples, categories, templates, associations, environments) empty. False, with the failing path in failedPath, on the first failure.
    static bool writeFoldersAndSound(const std::string& gameFolder, std::string& failedPath);
    // An archive without entries at path, replacing the file; false when it cannot be written.
    static bool writeEmptyArchive(const std::string& path);
    // A small terrain for map at path: 32 x 32 tiles (128 x 128 for the start map) of rolling
    // hills, partly under the water height, replacing the file; false when it cannot be written.
    static bool writeTerrain(const std::string& path, int map);
};
