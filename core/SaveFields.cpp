/*
 * Turns typed values into save fields, each passed to SaveStream as words, half-words or bytes.
 * Compound values go component by component in a fixed order, so a record must be read in the
 * sequence in which it was written. Their reads fill a local copy and assign it only after the
 * last component arrives. A failed transfer is returned to the caller and also stays in the
 * stream's error flag, so later transfers do nothing.
 */
#include "core/SaveFields.h"

#include "core/SaveStream.h"

#include <bit>
#include <cmath>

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
    // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF, and readInt turns it back into
    // -1.
    return SaveStream::writeU32(static_cast<std::uint32_t>(value), file);
}

bool readInt(std::FILE* file, std::int32_t& value)
{
    std::uint32_t word = 0;
    if (!SaveStream::readU32(word, file))
        return false;
    value = static_cast<std::int32_t>(word);
    return true;
}

bool writeShort(std::FILE* file, std::int16_t value)
{
    return SaveStream::writeU16(static_cast<std::uint16_t>(value), file);
}

bool readShort(std::FILE* file, std::int16_t& value)
{
    std::uint16_t bits = 0;
    if (!SaveStream::readU16(bits, file))
        return false;
    value = static_cast<std::int16_t>(bits);
    return true;
}

bool writeByte(std::FILE* file, std::uint8_t value)
{
    return SaveStream::write(&value, 1, 1, file) == 1;
}

bool readByte(std::FILE* file, std::uint8_t& value)
{
    return SaveStream::read(&value, 1, 1, file) == 1;
}

bool writeFloat(std::FILE* file, float value)
{
    // Stores the raw bits, so 1.0 becomes 0x3F800000, and NaN or infinity passes through
    // unchecked.
    return SaveStream::writeU32(std::bit_cast<std::uint32_t>(value), file);
}

bool readFloat(std::FILE* file, float& value)
{
    std::uint32_t word = 0;
    if (!SaveStream::readU32(word, file))
        return false;
    value = std::bit_cast<float>(word);
    return true;
}

bool writeVector(std::FILE* file, const Vector3& v)
{
    return writeFloat(file, v.x) && writeFloat(file, v.y) && writeFloat(file, v.z);
}

bool readVector(std::FILE* file, Vector3& v)
{
    // A failure at y or z must not leave v half replaced.
    Vector3 in;
    if (!readFloat(file, in.x) || !readFloat(file, in.y) || !readFloat(file, in.z))
        return false;
    v = in;
    return true;
}

bool writeQuaternion(std::FILE* file, const Quaternion& q)
{
    return writeFloat(file, q.x) && writeFloat(file, q.y) && writeFloat(file, q.z) && writeFloat(file, q.w);
}

bool readQuaternion(std::FILE* file, Quaternion& q)
{
    Quaternion in;
    if (!readFloat(file, in.x) || !readFloat(file, in.y) || !readFloat(file, in.z) || !readFloat(file, in.w))
        return false;
    q = in;
    return true;
}

// Pair this with readQuaternionWxyz: the x-first reader would accept the same 16 bytes and mix up
// the components without an error.
bool writeQuaternionWxyz(std::FILE* file, const Quaternion& q)
{
    return writeFloat(file, q.w) && writeFloat(file, q.x) && writeFloat(file, q.y) && writeFloat(file, q.z);
}

bool readQuaternionWxyz(std::FILE* file, Quaternion& q)
{
    Quaternion in;
    if (!readFloat(file, in.w) || !readFloat(file, in.x) || !readFloat(file, in.y) || !readFloat(file, in.z))
        return false;
    q = in;
    return true;
}

bool writePoint(std::FILE* file, const WorldPoint& p)
{
    // Going through 16 unsigned bits keeps the sign out of the padding: a height of -2 is written
    // as 0x0000FFFE, not 0xFFFFFFFE.
    return writeInt(file, p.x) && writeInt(file, p.y) && writeWord(file, static_cast<std::uint16_t>(p.z));
}

bool readPoint(std::FILE* file, WorldPoint& p)
{
    WorldPoint in;
    std::uint32_t z = 0;
    if (!readInt(file, in.x) || !readInt(file, in.y) || !readWord(file, z))
        return false;
    // The mask drops whatever the padding held, and the cast restores the sign: 0xFFFE becomes -2.
    in.z = static_cast<std::int16_t>(z & 0xFFFF);
    p = in;
    return true;
}

bool writeBytes(std::FILE* file, const void* bytes, std::size_t count)
{
    // Items of one byte make the result a byte count; a count of 0 answers true.
    return SaveStream::write(bytes, 1, count, file) == count;
}

bool readBytes(std::FILE* file, void* bytes, std::size_t count)
{
    // Bytes go straight into the caller's buffer, so a short read can leave its front part
    // overwritten.
    return SaveStream::read(bytes, 1, count, file) == count;
}

bool writeZeros(std::FILE* file, int words)
{
    for (int i = 0; i < words; ++i)
        if (!writeWord(file, 0))
            return false;
    return true;
}

bool skipWords(std::FILE* file, int words)
{
    std::uint32_t ignored = 0;
    // Reads instead of seeking, so a file that ends inside the spare words is noticed.
    for (int i = 0; i < words; ++i)
        if (!readWord(file, ignored))
            return false;
    return true;
}

bool isFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool writeReservedWords(std::FILE* file, int count)
{
    bool written = true;
    // Stops at the first failed write; a count of 0 or less writes nothing and answers true.
    for (int i = 0; i < count && written; ++i)
        written = writeWord(file, 0);
    return written;
}

bool skipReservedWords(std::FILE* file, int count)
{
    std::uint32_t ignored = 0;
    bool read = true;
    for (int i = 0; i < count && read; ++i)
        read = readWord(file, ignored);
    return read;
}

} // namespace savefields
