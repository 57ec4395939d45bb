/*
 * Puts typed values into save files by reducing them to 32-bit words, or raw bytes, and passing
 * them to SaveStream. Signed numbers and floats keep their exact bits, and the compound fields
 * chain the simple ones, stopping at the first failure.
 */
#include "usecode/SaveFields.h"

#include "core/SaveStream.h"

#include <cmath>
#include <cstring>

namespace savefields {

bool writeWord(std::FILE* file, std::uint32_t value)
{
    return SaveStream::writeU32(value, file);
}

bool readWord(std::FILE* file, std::uint32_t& value)
{
    return SaveStream::readU32(value, file);
}

bool writeInt(std::FILE* file, std::int32_t value)
{
    return SaveStream::writeU32(static_cast<std::uint32_t>(value), file);
}

// On failure the value is left untouched.
bool readInt(std::FILE* file, std::int32_t& value)
{
    std::uint32_t word = 0;
    if (!SaveStream::readU32(word, file))
        return false;
    value = static_cast<std::int32_t>(word);
    return true;
}

// Copies the bits without converting: 1.0f is stored as 0x3F800000. NaN and infinity pass too,
// hence isFinite for readers.
bool writeFloat(std::FILE* file, float value)
{
    std::uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return SaveStream::writeU32(word, file);
}

bool readFloat(std::FILE* file, float& value)
{
    std::uint32_t word = 0;
    if (!SaveStream::readU32(word, file))
        return false;
    std::memcpy(&value, &word, sizeof value);
    return true;
}

bool writeVector(std::FILE* file, const Vector3& v)
{
    return writeFloat(file, v.x) && writeFloat(file, v.y) && writeFloat(file, v.z);
}

// A failure part way leaves the earlier components already overwritten.
bool readVector(std::FILE* file, Vector3& v)
{
    return readFloat(file, v.x) && readFloat(file, v.y) && readFloat(file, v.z);
}

// The cast keeps a negative height out of the padding: -1 becomes 0x0000FFFF.
bool writePoint(std::FILE* file, const WorldPoint& p)
{
    return writeInt(file, p.x) && writeInt(file, p.y) && writeWord(file, static_cast<std::uint16_t>(p.z));
}

bool readPoint(std::FILE* file, WorldPoint& p)
{
    std::uint32_t z = 0;
    if (!readInt(file, p.x) || !readInt(file, p.y) || !readWord(file, z))
        return false;
    // Ignores the padding and restores the sign: 0xFFFF gives -1.
    p.z = static_cast<std::int16_t>(z & 0xFFFF);
    return true;
}

bool isFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool writeBytes(std::FILE* file, const void* bytes, std::size_t count)
{
    return SaveStream::write(bytes, 1, count, file) == count;
}

bool readBytes(std::FILE* file, void* bytes, std::size_t count)
{
    return SaveStream::read(bytes, 1, count, file) == count;
}

} // namespace savefields
