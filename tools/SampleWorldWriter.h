#pragma once
// Writes a SampleWorld into a game folder in the game's formats: static/types.dat and
// static/typename.flx, for each map static/terrain.N and its item pool files (static/fixed.N,
// RUNTIME/nonfixed.N), static/triggers.flx with the trigger scripts, static/areas.flx, the maps'
// enclosed spaces in static/spaces.flx, and empty sound/speech.flx and sound/music.flx archives.
// Existing files are replaced, but for static/sappear.flx, written empty only when there is none. Uses the type database while it places items and frees it at the end.

#include <string>
#include <vector>

#include "tools/SampleWorld.h"
#include "world/Area.h"
#include "world/TerrainDataWriter.h"
#include "world/Type.h"


class SampleWorldWriter {
public:
    // Creates the folders and writes every file. False, with the path that could not be written in
    // failedPath, on the first failure.
    static bool write(const SampleWorld& world, const std::string& gameFolder, std::string& failedPath);

    // The type records, one per type number below world.typeCount().
    static std::vector<Type> typeRecords(const SampleWorld& world);
    // Entries of the sample triggers.flx.
    static constexpr int triggerArchiveEntries = 10000;
    // The world's trigger scripts into a new triggers.flx at path.
    static bool writeTriggers(const SampleWorld& world, const std::string& path);
    // static/spaces.flx with each map's enclosed spaces at their indexes.
    static bool writeSpaces(const SampleWorld& world, const std::string& path);
    // The type-name entries, one per type number; types without a name have an empty entry.
    static std::vector<std::vector<std::uint8_t>> typeNames(const SampleWorld& world);
    // The terrain file of a map: its heights, water, splits and textures.
    static TerrainDataWriter terrainOf(const SampleWorld::Map& map);
    // The area records, anchored at the centre of their first box.
    static std::vector<Area> areasOf(const SampleWorld& world);
};
