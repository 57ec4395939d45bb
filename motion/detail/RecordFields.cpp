#include "motion/detail/RecordFields.h"

#include "core/LittleEndianFile.h"

#include <bit>

namespace recordfields {

bool writeI32(std::FILE* file, std::int32_t value)
{
    return littleendian::write32(file, static_cast<std::uint32_t>(value));
}

bool writeU32(std::FILE* file, std::uint32_t value)
{
    return littleendian::write32(file, value);
}

bool writeF32(std::FILE* file, float value)
{
    return littleendian::write32(file, std::bit_cast<std::uint32_t>(value));
}

bool writeByte(std::FILE* file, std::uint8_t value)
{
    return std::fputc(value, file) != EOF;
}

bool writeVector(std::FILE* file, const Vector3& value)
{
    return writeF32(file, value.x) && writeF32(file, value.y) && writeF32(file, value.z);
}

bool readI32(std::FILE* file, std::int32_t& value)
{
    std::uint32_t bits = 0;
    if (!littleendian::read32(file, bits))
        return false;
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool readU32(std::FILE* file, std::uint32_t& value)
{
    return littleendian::read32(file, value);
}

bool readF32(std::FILE* file, float& value)
{
    std::uint32_t bits = 0;
    if (!littleendian::read32(file, bits))
        return false;
    value = std::bit_cast<float>(bits);
    return true;
}

bool readByte(std::FILE* file, std::uint8_t& value)
{
    const int c = std::fgetc(file);
    if (c == EOF)
        return false;
    value = static_cast<std::uint8_t>(c);
    return true;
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
