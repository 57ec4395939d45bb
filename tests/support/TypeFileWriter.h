#pragma once
// Fixtures of the type database files, written with the game's own writers, and the minimal data
// that start-up needs in a game folder.

#include <cstdint>
#include <string>
#include <vector>

#include "world/Type.h"

namespace testsupport {

Type makeType(std::uint16_t baseType, std::uint16_t defaultAppearance = 0, std::uint8_t flags = 0,
              std::uint8_t weight = 0, std::uint8_t volume = 0, std::uint8_t hitPoints = 0);

// count types, each its own base type (the NPC bodies when count is 512).
std::vector<Type> selfBasedTypes(int count);

// A types.dat at path holding the records.
void writeTypesFile(const std::string& path, const std::vector<Type>& types);

// One entry of a type-name archive; see TypeDataWriter::typeNameEntry.
std::vector<std::uint8_t> typeNameEntry(std::int32_t entryNumber, std::int16_t gumpShape, const std::string& name);
// A type-name archive at path with entry n from entries[n] (an empty element has no data).
void writeTypeNameFile(const std::string& path, const std::vector<std::vector<std::uint8_t>>& entries);

// An archive with no entries, as the empty speech and music archives.
void writeEmptyArchive(const std::string& path);

// What start-up needs in the game folder (which holds options.ini), as the sample-data tool writes
// it: see StartupData.
void writeStartupData(const std::string& gameFolder);

} // namespace testsupport
