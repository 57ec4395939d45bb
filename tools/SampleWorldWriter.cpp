/*
 * Converts a parsed SampleWorld into the binary files of a game folder. The write method drives
 * the run and stops at the first failure, while the other methods each turn one part of the world
 * into records or store it straight in an archive. Order matters around the type database:
 * types.dat goes to disk first, is then loaded as global state, and stays loaded while the maps'
 * items are placed. Numbers are narrowed with plain casts, so the world must already hold values
 * that fit the stored fields.
 */
#include "tools/SampleWorldWriter.h"

#include "core/FlexFile.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "tools/SpaceWriter.h"

#include <filesystem>

#include "tools/SampleItemWriter.h"
#include "tools/SampleWorld.h"
#include "tools/StartupData.h"
#include "usecode/TriggerArchiveWriter.h"
#include "world/AreaTable.h"
#include "world/TypeDataWriter.h"

#include <map>

TerrainDataWriter SampleWorldWriter::terrainOf(const SampleWorld::Map& map)
{
    TerrainDataWriter terrain(map.width, map.height);
    terrain.waterHeight = static_cast<std::uint32_t>(map.waterHeight);
    terrain.waveAmplitude = static_cast<float>(map.waveAmplitude);
    for (int ty = 0; ty < map.height; ++ty) {
        for (int tx = 0; tx < map.width; ++tx) {
            // The height is sampled at the tile's whole coordinates, its corner, and the same
            // value picks the texture band, so ground and texture agree.
            const int height = map.heightAt(tx, ty);
            terrain.setHeight(tx, ty, height);
            // Splits alternate like a chessboard: (0,0) gives false, (1,0) true and (1,1) false
            // again.
            terrain.setSplit(tx, ty, (tx + ty) % 2 == 1);
            // The last argument cycles through 0 to 3: along row 0 it runs 0, 3, 2, 1, and down
            // column 0 it runs 0, 1, 2, 3.
            terrain.setTexture(tx, ty, map.textureOf(tx, ty, height), (tx * 3 + ty) % 4);
        }
    }
    return terrain;
}

std::vector<Type> SampleWorldWriter::typeRecords(const SampleWorld& world)
{
    std::vector<Type> records(static_cast<std::size_t>(world.typeCount()));
    // Each record starts as its own base type, so numbers that world.types leaves out still refer
    // to themselves.
    for (std::size_t n = 0; n < records.size(); ++n)
        records[n].baseType = static_cast<std::uint16_t>(n);
    for (const SampleWorld::ItemType& type : world.types) {
        // typeCount lies past the highest listed number, which keeps this index in range; number
        // must not be negative.
        Type& record = records[static_cast<std::size_t>(type.number)];
        record.set(static_cast<std::uint16_t>(type.baseType), static_cast<std::uint8_t>(type.weight),
                   static_cast<std::uint8_t>(type.volume), 0, static_cast<std::uint8_t>(type.hitPoints));
        record.defaultAppearance = static_cast<std::uint16_t>(type.appearance);
        record.flags = type.container ? Type::flagContainer : 0;
    }
    return records;
}

std::vector<std::vector<std::uint8_t>> SampleWorldWriter::typeNames(const SampleWorld& world)
{
    std::vector<std::vector<std::uint8_t>> entries(static_cast<std::size_t>(world.typeCount()));
    for (const SampleWorld::ItemType& type : world.types)
        entries[static_cast<std::size_t>(type.number)] = TypeDataWriter::typeNameEntry(
            type.journalNote, static_cast<std::int16_t>(type.gumpShape), type.name);
    return entries;
}

bool SampleWorldWriter::writeTriggers(const SampleWorld& world, const std::string& path)
{
    std::map<int, std::vector<TriggerCommand>> scripts;
    for (const SampleWorld::TriggerScript& script : world.triggerScripts) {
        // The lookup creates the id's list even when the script has no commands, and a repeated id
        // would append to the earlier list rather than replace it.
        std::vector<TriggerCommand>& commands = scripts[script.id];
        for (const std::array<int, 4>& fields : script.commands) {
            TriggerCommand command;
            command.opcode = static_cast<std::uint8_t>(fields[0]);
            command.tagClass = static_cast<std::uint8_t>(fields[1]);
            command.targetType = static_cast<std::uint16_t>(fields[2]);
            command.operand = static_cast<std::uint16_t>(fields[3]);
            commands.push_back(command);
        }
    }
    return TriggerArchiveWriter::write(path, scripts, triggerArchiveEntries);
}

bool SampleWorldWriter::writeSpaces(const SampleWorld& world, const std::string& path)
{
    std::error_code error;
    // The old archive goes first so that no entries of a previous world survive in slots this one
    // leaves empty. A missing file is no failure, as the error code is ignored.
    std::filesystem::remove(path, error);
    FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, EnclosedSpaceSystem::spaceSlots, 1);
    if (!archive.isOpen())
        return false;
    auto vector = [](const std::array<int, 3>& p) {
        return Vector3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    };
    for (const SampleWorld::Map& map : world.maps)
        for (const SampleWorld::Space& source : map.spaces) {
            EnclosedSpace space = boxSpace(map.number, vector(source.lo), vector(source.hi));
            if (source.closed)
                space.flags |= EnclosedSpace::flagClosed;
            for (const SampleWorld::Portal& portal : source.portals)
                addPortal(space, portal.plane,
                          {vector(portal.corners[0]), vector(portal.corners[1]), vector(portal.corners[2]),
                           vector(portal.corners[3])},
                          portal.leadsTo);
            const std::vector<std::uint8_t> bytes = spaceEntryBytes(space);
            const auto size = static_cast<std::int32_t>(bytes.size());
            // The slot is the space's own index, shared by all maps, so two maps must not use the
            // same one. A return value other than the entry's size counts as failure and leaves
            // the file partly filled.
            if (archive.writeEntry(source.index, bytes.data(), size, AllocBestFit) != size)
                return false;
        }
    archive.close();
    return true;
}

std::vector<Area> SampleWorldWriter::areasOf(const SampleWorld& world)
{
    std::vector<Area> areas;
    for (const SampleWorld::Area& source : world.areas) {
        Area area;
        area.number = source.number;
        area.mapNumber = source.map;
        area.chance = source.chance;
        area.flags = (source.anchored ? Area::FlagAnchored : 0) | (source.spawns.empty() ? 0 : Area::FlagSpawning);
        for (const SampleWorld::SpawnChoice& choice : source.spawns) {
            // entryCount is both the next free slot and the running count; the number of choices
            // must not exceed the room in entries.
            area.entries[static_cast<std::size_t>(area.entryCount++)] = {static_cast<std::uint16_t>(choice.type),
                                                                         static_cast<std::uint16_t>(choice.weight)};
            // Sum of the weights: choices weighing 1 and 3 give 4.
            area.totalWeight += choice.weight;
        }
        for (const SampleWorld::AreaBox& box : source.boxes)
            area.addBox({WorldPoint(box.x0, box.y0, static_cast<std::int16_t>(box.z0)),
                         WorldPoint(box.x1, box.y1, static_cast<std::int16_t>(box.z1))});
        // The centre comes from the boxes, so it can only be taken once they have been added.
        const WorldPoint centre = area.getCentre();
        area.anchor = {centre.x, centre.y, centre.z};
        areas.push_back(area);
    }
    return areas;
}

bool SampleWorldWriter::write(const SampleWorld& world, const std::string& gameFolder, std::string& failedPath)
{
    // This helper receives failedPath itself, as do the item and schedule writers; after the other
    // calls it is set here.
    if (!StartupData::writeFoldersAndSound(gameFolder, failedPath))
        return false;
    const std::string types = gameFolder + "/static/types.dat";
    const std::string typeNameArchive = gameFolder + "/static/typename.flx";
    if (!TypeDataWriter::writeTypes(types, typeRecords(world))) {
        failedPath = types;
        return false;
    }
    if (!TypeDataWriter::writeTypeNames(typeNameArchive, typeNames(world))) {
        failedPath = typeNameArchive;
        return false;
    }
    // No model of the sample world is animated yet: its animation archive has no entries.
    const std::string animations = gameFolder + "/static/anim.flx";
    if (!StartupData::writeEmptyArchive(animations)) {
        failedPath = animations;
        return false;
    }
    // The item stores read the types of the records they place.
    if (!Type::init(types)) {
        failedPath = types;
        return false;
    }
    // While the type database is loaded, failure is kept in this flag instead of returned, so that
    // every path reaches Type::shutdown.
    bool written = true;
    for (auto map = world.maps.begin(); written && map != world.maps.end(); ++map) {
        const std::string terrain = gameFolder + "/static/terrain." + std::to_string(map->number);
        if (!terrainOf(*map).writeFile(terrain)) {
            failedPath = terrain;
            written = false;
        } else {
            written = SampleItemWriter::write(world, *map, gameFolder, failedPath);
        }
    }
    Type::shutdown();
    const std::string triggers = gameFolder + "/static/triggers.flx";
    // Testing written first skips the triggers after a failed map and keeps that map's path in
    // failedPath.
    if (written && !writeTriggers(world, triggers)) {
        failedPath = triggers;
        written = false;
    }
    if (!written)
        return false;
    const std::string spaces = gameFolder + "/static/spaces.flx";
    if (!writeSpaces(world, spaces)) {
        failedPath = spaces;
        return false;
    }
    if (!world.schedules.write(gameFolder, failedPath))
        return false;
    const std::string areaArchive = gameFolder + "/static/areas.flx";
    if (!AreaTable::createAreaArchive(areaArchive, areasOf(world))) {
        failedPath = areaArchive;
        return false;
    }
    // The art tool writes the appearances; until it has, the world has an archive without models.
    const std::string appearances = gameFolder + "/static/sappear.flx";
    std::error_code error;
    // exists also gives false when the check itself fails, so the empty archive is attempted then
    // too.
    if (!std::filesystem::exists(appearances, error) && !StartupData::writeEmptyArchive(appearances)) {
        failedPath = appearances;
        return false;
    }
    return true;
}
