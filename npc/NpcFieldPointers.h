#pragma once
// Pointers to 32-bit fields of NPC records as saved records keep them: the field's byte offset in
// the stored 316-byte layout of its record, counted from the start of the table (NPC index x 316 +
// the field's offset in the record). Only the fields listed by the table in the source can be
// named; anything else has no saved form.

#include <cstdint>

// -1 for null; -2 for a pointer that names no listed field of a record of npcTable.
std::int32_t npcFieldSaveOffset(const std::int32_t* field);
// The field a saved offset names: null for -1. False for an offset that names no listed field of
// a record of the table.
bool npcFieldFromSaveOffset(std::int32_t offset, std::int32_t*& field);
// A pointer that names a listed field (or null).
inline bool isNpcFieldPointer(const std::int32_t* field) { return npcFieldSaveOffset(field) != -2; }
