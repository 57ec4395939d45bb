/*
 * Converts sound archive records between their stored little-endian bytes and structs, one field
 * at a time at fixed offsets, so struct padding and host byte order never reach the stored form.
 * Each parse has a store that mirrors it, and an offset changed in one must change in the other. A
 * store zeroes the record's full Size before writing fields, so its buffer must hold that many
 * bytes.
 */
#include "audio/archives/SoundRecords.h"

#include <cstring>

namespace {

// Each byte is widened to unsigned before its shift; a plain byte would promote to int, and 0x80
// or more shifted by 24 would reach the sign bit.
std::uint32_t load32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
           | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void store32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

float loadFloat(const std::uint8_t* p)
{
    const std::uint32_t bits = load32(p);
    float value;
    // The bits are copied rather than read through a float pointer, which could break alignment
    // and aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void storeFloat(std::uint8_t* p, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    store32(p, bits);
}

// The stored count must not exceed N, since memcpy is not bounded by it. With N 36, 35 stored
// characters are all kept and index 35 ends the name; with 36 stored, the last one gives way to
// the terminator.
template <std::size_t N> void copyName(char (&to)[N], const std::uint8_t* from, std::size_t stored)
{
    std::memcpy(to, from, stored);
    to[stored < N ? stored : N - 1] = '\0';
    to[N - 1] = '\0';
}

} // namespace

SfxCategoryRecord SfxCategoryRecord::parse(const std::uint8_t* bytes)
{
    SfxCategoryRecord r;
    r.id = bytes[0];
    copyName(r.name, bytes + 1, 35);
    r.variantCount = load32(bytes + 36);
    return r;
}

void SfxCategoryRecord::store(std::uint8_t* bytes) const
{
    std::memset(bytes, 0, Size);
    bytes[0] = id;
    std::memcpy(bytes + 1, name, 35);
    store32(bytes + 36, variantCount);
}

SoundTemplateHeader SoundTemplateHeader::parse(const std::uint8_t* bytes)
{
    SoundTemplateHeader h;
    h.id = load32(bytes);
    copyName(h.name, bytes + 4, 36);
    h.groupCount = load32(bytes + 40);
    h.coneInside = load32(bytes + 44);
    h.coneOutside = load32(bytes + 48);
    h.minDistance = bytes[52];
    h.maxDistance = bytes[53];
    return h;
}

void SoundTemplateHeader::store(std::uint8_t* bytes) const
{
    std::memset(bytes, 0, Size);
    store32(bytes, id);
    std::memcpy(bytes + 4, name, 36);
    store32(bytes + 40, groupCount);
    store32(bytes + 44, coneInside);
    store32(bytes + 48, coneOutside);
    bytes[52] = minDistance;
    bytes[53] = maxDistance;
}

SoundVariant SoundVariant::parse(const std::uint8_t* bytes)
{
    SoundVariant v;
    v.id = bytes[0];
    v.sampleNumber = load32(bytes + 4);
    v.volume = bytes[8];
    v.coneOutsideVolume = bytes[9];
    v.firstHour = bytes[10];
    v.endHour = bytes[11];
    v.pitchVariation = bytes[12];
    v.weight = bytes[13];
    return v;
}

void SoundVariant::store(std::uint8_t* bytes) const
{
    // Bytes 1 to 3, 14 and 15 belong to no field: parse skips them and they are written as zero.
    std::memset(bytes, 0, Size);
    bytes[0] = id;
    store32(bytes + 4, sampleNumber);
    bytes[8] = volume;
    bytes[9] = coneOutsideVolume;
    bytes[10] = firstHour;
    bytes[11] = endHour;
    bytes[12] = pitchVariation;
    bytes[13] = weight;
}

SfxEnvironmentRecord SfxEnvironmentRecord::parse(const std::uint8_t* bytes)
{
    SfxEnvironmentRecord e;
    e.environment = load32(bytes);
    e.volume = loadFloat(bytes + 4);
    e.decayTime = loadFloat(bytes + 8);
    e.damping = loadFloat(bytes + 12);
    return e;
}

void SfxEnvironmentRecord::store(std::uint8_t* bytes) const
{
    // The 64 bytes after the used 16 become zero, so parsing and storing a record does not
    // preserve what stood there.
    std::memset(bytes, 0, Size);
    store32(bytes, environment);
    storeFloat(bytes + 4, volume);
    storeFloat(bytes + 8, decayTime);
    storeFloat(bytes + 12, damping);
}
