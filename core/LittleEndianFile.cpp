#include "core/LittleEndianFile.h"

namespace littleendian {

bool write32(std::FILE* file, std::uint32_t value)
{
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value),
        static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 24),
    };
    return file && std::fwrite(bytes, sizeof bytes, 1, file) == 1;
}

bool read32(std::FILE* file, std::uint32_t& value)
{
    unsigned char bytes[4];
    if (!file || std::fread(bytes, sizeof bytes, 1, file) != 1)
        return false;
    value = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
            (std::uint32_t{bytes[3]} << 24);
    return true;
}

} // namespace littleendian
