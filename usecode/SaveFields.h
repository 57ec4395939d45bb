#pragma once
// Little-endian fields of the usecode processes' save records: 32-bit words, floats and vectors.
// Each answers false when the file could not take or give all the bytes.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"

#include <cstdint>
#include <cstdio>

namespace savefields {

bool writeWord(std::FILE* file, std::uint32_t value);
bool readWord(std::FILE* file, std::uint32_t& value);
bool writeInt(std::FILE* file, std::int32_t value);
bool readInt(std::FILE* file, std::int32_t& value);
bool writeFloat(std::FILE* file, float value);
bool readFloat(std::FILE* file, float& value);
bool writeVector(std::FILE* file, const Vector3& v);
bool readVector(std::FILE* file, Vector3& v);
// x i32, y i32, height i16, 2 bytes padding.
bool writePoint(std::FILE* file, const WorldPoint& p);
bool readPoint(std::FILE* file, WorldPoint& p);
// True when every component is a finite number (loaded records refuse others).
bool isFinite(const Vector3& v);
bool writeBytes(std::FILE* file, const void* bytes, std::size_t count);
bool readBytes(std::FILE* file, void* bytes, std::size_t count);

} // namespace savefields
