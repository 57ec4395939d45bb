#pragma once
// Little-endian fields of the animation save records on a standard-I/O stream. Each answers false
// when the stream could not take or give every byte; a failed read leaves value unchanged.

#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <cstdint>
#include <cstdio>

namespace recordfields {

bool writeI32(std::FILE* file, std::int32_t value);
bool writeU32(std::FILE* file, std::uint32_t value);
bool writeF32(std::FILE* file, float value);
bool writeByte(std::FILE* file, std::uint8_t value);
bool writeVector(std::FILE* file, const Vector3& value);

bool readI32(std::FILE* file, std::int32_t& value);
bool readU32(std::FILE* file, std::uint32_t& value);
bool readF32(std::FILE* file, float& value);
bool readByte(std::FILE* file, std::uint8_t& value);
bool readVector(std::FILE* file, Vector3& value);

} // namespace recordfields

namespace recordfields {

bool writeI16(std::FILE* file, std::int16_t value);
bool readI16(std::FILE* file, std::int16_t& value);
bool writeQuaternion(std::FILE* file, const Quaternion& value);
bool readQuaternion(std::FILE* file, Quaternion& value);

} // namespace recordfields
