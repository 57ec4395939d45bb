/*
 * Builds type records and name entries as byte vectors and writes them to disk. typesFile and
 * typeNameEntry only make bytes; writeTypes stores the first kind as a plain file, and
 * writeTypeNames puts the second into a FlexFile archive, where an element's position becomes its
 * entry number.
 */
#include "world/TypeDataWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/FlexFile.h"
#include "world/Type.h"

namespace {

void storeU32(std::uint8_t* out, std::uint32_t value)
{
    // Lowest byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> TypeDataWriter::typesFile(std::span<const Type> types, std::uint32_t secondWord)
{
    // Sized up front because encode writes a full record in place: two types take 8 + 2 x 16 = 40
    // bytes.
    std::vector<std::uint8_t> bytes(Type::headerSize + types.size() * Type::recordSize);
    storeU32(bytes.data(), static_cast<std::uint32_t>(types.size()));
    storeU32(bytes.data() + 4, secondWord);
    for (std::size_t n = 0; n < types.size(); ++n)
        types[n].encode(bytes.data() + Type::headerSize + n * Type::recordSize);
    return bytes;
}

bool TypeDataWriter::writeTypes(const std::string& path, std::span<const Type> types)
{
    const std::vector<std::uint8_t> bytes = typesFile(types);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test so that a failed flush also gives false.
    out.close();
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> TypeDataWriter::typeNameEntry(std::int32_t entryNumber, std::int16_t gumpShape,
                                                        std::string_view name)
{
    std::vector<std::uint8_t> bytes(6 + name.size());
    storeU32(bytes.data(), static_cast<std::uint32_t>(entryNumber));
    bytes[4] = static_cast<std::uint8_t>(gumpShape);
    // Shape 7041 is 0x1B81, stored as 81 1B. The unsigned cast keeps the sign of a negative shape
    // out of the shift.
    bytes[5] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(gumpShape) >> 8);
    for (std::size_t i = 0; i < name.size(); ++i)
        bytes[6 + i] = static_cast<std::uint8_t>(name[i]);
    return bytes;
}

bool TypeDataWriter::writeTypeNames(const std::string& path, std::span<const std::vector<std::uint8_t>> entries)
{
    std::error_code error;
    // The error code overload keeps a failed removal from throwing, and a missing file is no
    // error.
    std::filesystem::remove(path, error);
    FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, static_cast<int>(entries.size()), 1);
    if (!archive.isOpen())
        return false;
    bool ok = true;
    for (std::size_t n = 0; n < entries.size(); ++n) {
        if (entries[n].empty())
            continue;
        const int count = static_cast<int>(entries[n].size());
        // After one failed or short write, ok stays false and the remaining entries are not
        // written, but the archive is still closed.
        ok = ok && archive.writeEntry(static_cast<int>(n), entries[n].data(), count, AllocAtEnd) == count;
    }
    archive.close();
    return ok;
}
