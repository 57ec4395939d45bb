/*
 * Integers and floats go through SaveStream as 32-bit words, 16-bit values as two single bytes,
 * and vectors and quaternions as runs of floats in x, y, z, w order. Nothing marks a field's type,
 * so a reader must ask for the fields in the order they were written. A failure stops at once
 * without rewinding: the parts already written or read stay so.
 */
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
    // The bit pattern is stored, not a converted number: 1.0f goes out as 0x3F800000.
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
    // Read aside first, so that a failure at y or z does not leave the caller with a new x beside
    // old values.
    Vector3 v;
    if (!readF32(file, v.x) || !readF32(file, v.y) || !readF32(file, v.z))
        return false;
    value = v;
    return true;
}

} // namespace recordfields

namespace recordfields {

bool writeI16(std::FILE* file, std::int16_t value)
{
    // Going through unsigned keeps the shift free of sign bits: -2 is 0xFFFE and goes out as 0xFE,
    // then 0xFF.
    auto bits = static_cast<std::uint16_t>(value);
    return writeByte(file, static_cast<std::uint8_t>(bits & 0xff)) && writeByte(file, static_cast<std::uint8_t>(bits >> 8));
}

bool readI16(std::FILE* file, std::int16_t& value)
{
    std::uint8_t lo = 0, hi = 0;
    if (!readByte(file, lo) || !readByte(file, hi))
        return false;
    // Bytes 0xFE and 0xFF join to 0xFFFE, which the signed cast turns back into -2.
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    return true;
}

bool writeQuaternion(std::FILE* file, const Quaternion& value)
{
    return writeF32(file, value.x) && writeF32(file, value.y) && writeF32(file, value.z) && writeF32(file, value.w);
}

bool readQuaternion(std::FILE* file, Quaternion& value)
{
    Quaternion in;
    if (!readF32(file, in.x) || !readF32(file, in.y) || !readF32(file, in.z) || !readF32(file, in.w))
        return false;
    value = in;
    return true;
}

} // namespace recordfields
