/*
 * Moves small fixed-layout records through the save stream one 32-bit word at a time. Each writer
 * has a reader that takes the same words in the same order, so a change to one needs the same
 * change in the other. The first failed word ends the work and the answer is false.
 */
#pragma once
// Vectors, quaternions and spare words through the save stream, for the moving supports' and
// paths' records.

#include "core/Quaternion.h"
#include "core/SaveStream.h"
#include "core/Vector3.h"

#include <cstdio>

namespace saveio {

inline bool writeVector(const Vector3& v, std::FILE* f)
{
    return SaveStream::writeF32(v.x, f) && SaveStream::writeF32(v.y, f) && SaveStream::writeF32(v.z, f);
}

// On failure the components read before it are already overwritten.
inline bool readVector(Vector3& v, std::FILE* f)
{
    return SaveStream::readF32(v.x, f) && SaveStream::readF32(v.y, f) && SaveStream::readF32(v.z, f);
}

// The scalar part w goes first, then x, y and z.
inline bool writeQuaternion(const Quaternion& q, std::FILE* f)
{
    return SaveStream::writeF32(q.w, f) && SaveStream::writeF32(q.x, f) && SaveStream::writeF32(q.y, f) &&
           SaveStream::writeF32(q.z, f);
}

inline bool readQuaternion(Quaternion& q, std::FILE* f)
{
    return SaveStream::readF32(q.w, f) && SaveStream::readF32(q.x, f) && SaveStream::readF32(q.y, f) &&
           SaveStream::readF32(q.z, f);
}

inline bool writeZeros(int words, std::FILE* f)
{
    bool ok = true;
    for (int i = 0; i < words; ++i)
        ok = ok && SaveStream::writeU32(0, f);
    return ok;
}

// Reads past words that writeZeros put there; a count of zero or less reads nothing and succeeds.
inline bool skipWords(int words, std::FILE* f)
{
    std::uint32_t ignored = 0;
    bool ok = true;
    for (int i = 0; i < words; ++i)
        ok = ok && SaveStream::readU32(ignored, f);
    return ok;
}

} // namespace saveio
