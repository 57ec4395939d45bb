/*
 * Builds type records and name entries in memory and saves fixture files through the writers of
 * the game and its tools. Those writers report failure by returning false; the functions here turn
 * that into an exception with a path in it, so a test stops at the broken fixture and not later on
 * missing data.
 */
#include "tests/support/TypeFileWriter.h"

#include <stdexcept>

#include "tools/StartupData.h"
#include "world/TypeDataWriter.h"

namespace testsupport {

Type makeType(std::uint16_t baseType, std::uint16_t defaultAppearance, std::uint8_t flags, std::uint8_t weight,
              std::uint8_t volume, std::uint8_t hitPoints)
{
    Type type;
    type.baseType = baseType;
    type.defaultAppearance = defaultAppearance;
    type.flags = flags;
    type.weight = weight;
    type.volume = volume;
    type.hitPoints = hitPoints;
    return type;
}

std::vector<Type> selfBasedTypes(int count)
{
    std::vector<Type> types;
    // Record n gets base type n, so a count of 3 gives 0, 1, 2; a count of zero or less gives an
    // empty list.
    for (int n = 0; n < count; ++n)
        types.push_back(makeType(static_cast<std::uint16_t>(n)));
    return types;
}

void writeTypesFile(const std::string& path, const std::vector<Type>& types)
{
    if (!TypeDataWriter::writeTypes(path, types))
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> typeNameEntry(std::int32_t entryNumber, std::int16_t gumpShape, const std::string& name)
{
    return TypeDataWriter::typeNameEntry(entryNumber, gumpShape, name);
}

void writeTypeNameFile(const std::string& path, const std::vector<std::vector<std::uint8_t>>& entries)
{
    if (!TypeDataWriter::writeTypeNames(path, entries))
        throw std::runtime_error("cannot write " + path);
}

void writeEmptyArchive(const std::string& path)
{
    if (!StartupData::writeEmptyArchive(path))
        throw std::runtime_error("cannot write " + path);
}

void writeStartupData(const std::string& gameFolder)
{
    std::string failedPath;
    if (!StartupData::write(gameFolder, failedPath))
        throw std::runtime_error("cannot write " + failedPath);
}

} // namespace testsupport
