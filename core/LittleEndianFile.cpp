/*
 * Moves 32-bit values to and from an open file through a four-byte buffer. Both functions answer
 * false for a null file or an incomplete transfer, and read32 then leaves value unchanged.
 */
#include "core/LittleEndianFile.h"

#include "core/detail/LittleEndian.h"

namespace littleendian {

bool write32(std::FILE* file, std::uint32_t value)
{
    std::uint8_t bytes[4];
    detail::storeU32(bytes, value);
    return file && std::fwrite(bytes, sizeof bytes, 1, file) == 1;
}

bool read32(std::FILE* file, std::uint32_t& value)
{
    std::uint8_t bytes[4];
    if (!file || std::fread(bytes, sizeof bytes, 1, file) != 1)
        return false;
    value = detail::loadU32(bytes);
    return true;
}

} // namespace littleendian
