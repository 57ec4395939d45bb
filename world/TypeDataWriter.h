#pragma once
// Writes the type database files in the game's formats: types.dat and the type-name archive.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "world/Type.h"

class TypeDataWriter {
public:
    // The bytes of a types.dat holding the records in order (record n is type n).
    static std::vector<std::uint8_t> typesFile(std::span<const Type> types, std::uint32_t secondWord = 0);
    // Writes them to path, replacing the file; false when it cannot be written whole.
    static bool writeTypes(const std::string& path, std::span<const Type> types);

    // One type-name entry: the entry number, the gump shape and the name. A name shorter than two
    // bytes gives an entry that reads as having no name.
    static std::vector<std::uint8_t> typeNameEntry(std::int32_t entryNumber, std::int16_t gumpShape,
                                                   std::string_view name);
    // Writes a type-name archive with one entry per element (entry n for type n; an empty element
    // is an entry without data), replacing the file. False when it cannot be written.
    static bool writeTypeNames(const std::string& path, std::span<const std::vector<std::uint8_t>> entries);
};
