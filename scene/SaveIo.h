/*
 * Numbers pass through a four-byte buffer in a fixed order, so a record reads back the same
 * whatever the host's byte order, and the signed and float forms reuse the unsigned pair by bit
 * pattern. A short read leaves the caller's number untouched, while getBytes may already have
 * filled part of its buffer.
 */
#pragma once
// Little-endian fields of save records over a FILE: each answers false when the transfer failed.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/detail/LittleEndian.h"

namespace saveio {

inline bool putU32(std::FILE* f, std::uint32_t v)
{
    std::uint8_t b[4];
    detail::storeU32(b, v);
    return std::fwrite(b, 1, 4, f) == 4;
}

inline bool getU32(std::FILE* f, std::uint32_t& v)
{
    std::uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4)
        return false;
    v = detail::loadU32(b);
    return true;
}

inline bool putI32(std::FILE* f, std::int32_t v) { return putU32(f, static_cast<std::uint32_t>(v)); }

inline bool getI32(std::FILE* f, std::int32_t& v)
{
    std::uint32_t u;
    if (!getU32(f, u))
        return false;
    v = static_cast<std::int32_t>(u);
    return true;
}

inline bool putF32(std::FILE* f, float v)
{
    std::uint32_t u;
    // Copies the bits as they are; a numeric conversion would turn 1.5 into 1.
    std::memcpy(&u, &v, 4);
    return putU32(f, u);
}

inline bool getF32(std::FILE* f, float& v)
{
    std::uint32_t u;
    if (!getU32(f, u))
        return false;
    std::memcpy(&v, &u, 4);
    return true;
}

inline bool putBytes(std::FILE* f, const std::uint8_t* b, std::size_t n) { return std::fwrite(b, 1, n, f) == n; }
inline bool getBytes(std::FILE* f, std::uint8_t* b, std::size_t n) { return std::fread(b, 1, n, f) == n; }

} // namespace saveio
