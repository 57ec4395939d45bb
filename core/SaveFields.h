#pragma once
// Little-endian fields of save records, transferred through the save stream (so a short transfer
// sets its sticky error flag). Each answers false when the file could not take or give every byte;
// a read that fails leaves its value unchanged.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace savefields {

bool writeWord(std::FILE* file, std::uint32_t value);
bool readWord(std::FILE* file, std::uint32_t& value);
bool writeInt(std::FILE* file, std::int32_t value);
bool readInt(std::FILE* file, std::int32_t& value);
bool writeShort(std::FILE* file, std::int16_t value);
bool readShort(std::FILE* file, std::int16_t& value);
bool writeByte(std::FILE* file, std::uint8_t value);
bool readByte(std::FILE* file, std::uint8_t& value);
bool writeFloat(std::FILE* file, float value);
bool readFloat(std::FILE* file, float& value);
bool writeVector(std::FILE* file, const Vector3& v);
bool readVector(std::FILE* file, Vector3& v);
// x, y, z, w.
bool writeQuaternion(std::FILE* file, const Quaternion& q);
bool readQuaternion(std::FILE* file, Quaternion& q);
// w, x, y, z: the moving supports' and waypoint paths' records.
bool writeQuaternionWxyz(std::FILE* file, const Quaternion& q);
bool readQuaternionWxyz(std::FILE* file, Quaternion& q);
// x i32, y i32, height i16, 2 bytes padding.
bool writePoint(std::FILE* file, const WorldPoint& p);
bool readPoint(std::FILE* file, WorldPoint& p);
bool writeBytes(std::FILE* file, const void* bytes, std::size_t count);
bool readBytes(std::FILE* file, void* bytes, std::size_t count);
// Spare 32-bit words: written as zeros, read and dropped.
bool writeZeros(std::FILE* file, int words);
bool skipWords(std::FILE* file, int words);

// Reserved 32-bit words: written as 0, read and ignored.
bool writeReservedWords(std::FILE* file, int count);
bool skipReservedWords(std::FILE* file, int count);

// True when every component is a finite number (loaded records refuse others).
bool isFinite(const Vector3& v);

} // namespace savefields
