#pragma once
// 32-bit little-endian fields of the records written to standard-I/O files.

#include <cstdint>
#include <cstdio>

namespace littleendian {

// Each answers false when the file could not take or give all four bytes; read then leaves value
// unchanged.
bool write32(std::FILE* file, std::uint32_t value);
bool read32(std::FILE* file, std::uint32_t& value);

} // namespace littleendian
