#pragma once
// The record of the spell classes with no fields of their own: after the Spell record, u32
// version 1 and four reserved u32 (written 0, read and ignored); and of the classes with one item.

#include "core/SaveFields.h"
#include "magic/Spell.h"
#include "world/ItemHandle.h"

#include <cstdio>

namespace plainspellrecord {

constexpr std::uint32_t version = 1;

inline int save(Spell& spell, std::FILE* file)
{
    using namespace savefields;
    return spell.Spell::save(file) == 1 && writeWord(file, version) && writeZeros(file, 4) ? 1 : 0;
}

// 0 for a refused Spell record, another version or a short record.
inline int load(Spell& spell, std::FILE* file)
{
    using namespace savefields;
    std::uint32_t read = 0;
    return spell.Spell::load(file) == 1 && readWord(file, read) && read == version && skipWords(file, 4) ? 1 : 0;
}

// The record of a class that keeps one item of its own: after the Spell record, u32 version 1,
// the item's saved handle and four reserved u32.
inline int saveWithItem(Spell& spell, const ItemHandle& item, std::FILE* file)
{
    using namespace savefields;
    return spell.Spell::save(file) == 1 && writeWord(file, version) && writeWord(file, item.save())
                   && writeZeros(file, 4)
               ? 1
               : 0;
}

inline int loadWithItem(Spell& spell, ItemHandle& item, std::FILE* file)
{
    using namespace savefields;
    std::uint32_t read = 0, row = 0;
    if (spell.Spell::load(file) != 1 || !readWord(file, read) || read != version || !readWord(file, row)
        || !skipWords(file, 4))
        return 0;
    item.load(row);
    return 1;
}

} // namespace plainspellrecord
