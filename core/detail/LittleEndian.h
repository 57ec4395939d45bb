#pragma once
// Little-endian loads and stores of stored bytes, the one encoding of 16- and 32-bit fields in
// files and in records kept as their stored bytes. The caller has checked that offset + width fits.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace detail {

inline std::uint16_t loadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t loadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t loadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(loadU32(p)); }

inline void storeU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void storeU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void appendU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    appendU16(out, static_cast<std::uint16_t>(v));
    appendU16(out, static_cast<std::uint16_t>(v >> 16));
}

inline std::uint16_t loadU16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return loadU16(bytes.data() + offset);
}

inline std::uint32_t loadU32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return loadU32(bytes.data() + offset);
}

inline std::int32_t loadI32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return loadI32(bytes.data() + offset);
}

inline void storeU16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value)
{
    storeU16(bytes.data() + offset, value);
}

inline void storeU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    storeU32(bytes.data() + offset, value);
}

} // namespace detail
