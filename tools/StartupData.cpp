/*
 * Fills a game folder with minimal data files: archives without entries, plain body types and
 * generated terrain. write drives the rest and makes the folders first, since the other files go
 * into them. Each step reports success as a bool, and the first failure ends the work with its
 * path in failedPath, leaving the files already written in place.
 */
#include "tools/StartupData.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/FlexFile.h"
#include "tools/HighwayWriter.h"
#include "world/TerrainDataWriter.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"

namespace {

// Each type's baseType is its own index, so type 5 has base type 5.
std::vector<Type> npcBodyTypes()
{
    std::vector<Type> types(static_cast<std::size_t>(Type::npcTypeCount));
    for (std::size_t n = 0; n < types.size(); ++n)
        types[n].baseType = static_cast<std::uint16_t>(n);
    return types;
}

} // namespace

bool StartupData::writeTerrain(const std::string& path, int map)
{
    // The new-game start, (6155, 10125) on map 14, lies well inside a map of 128 tiles a side.
    const int size = map == startMap ? 128 : 32;
    TerrainDataWriter terrain(size, size);
    terrain.waterHeight = 400;
    for (int ty = 0; ty < size; ++ty) {
        for (int tx = 0; tx < size; ++tx) {
            // For map 0 the heights stay within 600 plus or minus 550, on both sides of the water
            // height of 400. The map number shifts the waves along x and adds 40 a map, so the
            // maps differ.
            const double hills = std::sin(tx * 0.4 + map) * 300.0 + std::cos(ty * 0.3) * 250.0;
            terrain.setHeight(tx, ty, 600 + static_cast<int>(hills) + map * 40);
            terrain.setSplit(tx, ty, (tx + ty) % 2 == 1);
            // The first value changes every 8 tiles and the second with each tile, both running
            // from 0 to 3: tile (9, 17) gets (1 + 2) % 4 = 3 and 26 % 4 = 2.
            terrain.setTexture(tx, ty, (tx / 8 + ty / 8) % 4, (tx + ty) % 4);
        }
    }
    return terrain.writeFile(path);
}

bool StartupData::writeEmptyArchive(const std::string& path)
{
    std::error_code error;
    // Removed first so that the archive is created anew and does not keep old entries. A missing
    // file is no error.
    std::filesystem::remove(path, error);
    FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0, 1);
    return archive.isOpen();
}

bool StartupData::writeFoldersAndSound(const std::string& gameFolder, std::string& failedPath)
{
    for (const char* sub : {"sound", "static"}) {
        std::error_code error;
        const std::string folder = gameFolder + "/" + sub;
        std::filesystem::create_directories(folder, error);
        // create_directories returns false for a folder that is already there, so its result is
        // not used; the error code and a second look at the path decide.
        if (error || !std::filesystem::is_directory(folder, error)) {
            failedPath = folder;
            return false;
        }
    }
    for (const char* archive : {"/sound/speech.flx", "/sound/music.flx", "/sound/sfx.flx", "/sound/sfxcat.flx",
                                "/sound/sfxtmpl.flx", "/sound/sfxassoc.flx", "/sound/sfxenv.flx"}) {
        const std::string path = gameFolder + archive;
        if (!writeEmptyArchive(path)) {
            failedPath = path;
            return false;
        }
    }
    return true;
}

// This also replaces static/anim.flx with an empty archive, so SkeletonSource::writeAnimations for
// the same folder has to run afterwards.
bool StartupData::write(const std::string& gameFolder, std::string& failedPath)
{
    if (!writeFoldersAndSound(gameFolder, failedPath))
        return false;
    const std::string types = gameFolder + "/static/types.dat";
    const std::string typeNames = gameFolder + "/static/typename.flx";
    const std::string animations = gameFolder + "/static/anim.flx";
    const std::string spaces = gameFolder + "/static/spaces.flx";
    const std::string appearances = gameFolder + "/static/sappear.flx";
    const std::vector<Type> records = npcBodyTypes();
    // One empty name per type record, so both files have the same number of entries.
    const std::vector<std::vector<std::uint8_t>> noNames(records.size());
    const std::string triggers = gameFolder + "/static/triggers.flx";
    const std::string schedules = gameFolder + "/static/activity.flx";
    const std::string highways = gameFolder + "/static/highway.dat";

    // Each condition does the writing itself, so the chain runs the steps in order and stops at
    // the first failure. The terrain is written only when all of them succeeded.
    if (!TypeDataWriter::writeTypes(types, records))
        failedPath = types;
    else if (!TypeDataWriter::writeTypeNames(typeNames, noNames))
        failedPath = typeNames;
    else if (!writeEmptyArchive(triggers))
        failedPath = triggers;
    else if (!writeEmptyArchive(animations))
        failedPath = animations;
    else if (!writeEmptyArchive(spaces))
        failedPath = spaces;
    else if (!writeEmptyArchive(appearances))
        failedPath = appearances;
    else if (!writeEmptyArchive(schedules))
        failedPath = schedules;
    else if (!HighwayWriter::write(highways, {}, {}))
        failedPath = highways;
    else {
        for (int map : {0, 1, 2, startMap}) {
            const std::string terrain = gameFolder + "/static/terrain." + std::to_string(map);
            if (!writeTerrain(terrain, map)) {
                failedPath = terrain;
                return false;
            }
        }
        return true;
    }
    return false;
}
