#include "motion/detail/RecordFields.h"

#include "core/SaveStream.h"

#include <bit>

namespace recordfields {

bool writeI32(std::FILE* file, std::int32_t value)
{
    return SaveStream::writeU32(static_cast<std::uint32_t>(value), file);
}

bool writeU32(std::FILE* file, std::uint32_t value)
{
    return SaveStream::writeU32(value, file);
}

bool writeF32(std::FILE* file, float value)
{
    return SaveStream::writeU32(std::bit_cast<std::uint32_t>(value), file);
}

bool writeByte(std::FILE* file, std::uint8_t value)
{
    return SaveStream::write(&value, 1, 1, file) == 1;
}

bool writeVector(std::FILE* file, const Vector3& value)
{
    return writeF32(file, value.x) && writeF32(file, value.y) && writeF32(file, value.z);
}

bool readI32(std::FILE* file, std::int32_t& value)
{
    std::uint32_t bits = 0;
    if (!SaveStream::readU32(bits, file))
        return false;
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool readU32(std::FILE* file, std::uint32_t& value)
{
    return SaveStream::readU32(value, file);
}

bool readF32(std::FILE* file, float& value)
{
    std::uint32_t bits = 0;
    if (!SaveStream::readU32(bits, file))
        return false;
    value = std::bit_cast<float>(bits);
    return true;
}

bool readByte(std::FILE* file, std::uint8_t& value)
{
    return SaveStream::read(&value, 1, 1, file) == 1;
}

bool readVector(std::FILE* file, Vector3& value)
{
    Vector3 v;
    if (!readF32(file, v.x) || !readF32(file, v.y) || !readF32(file, v.z))
        return false;
    value = v;
    return true;
}

} // namespace recordfields
