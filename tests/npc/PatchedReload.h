#pragma once
// Reaching a state only a saved record can carry: the combatant's own record, one word patched.

#include "core/SaveStream.h"

#include <cstdint>
#include <cstdio>

// Saves the combatant, writes value over the 32-bit word at offset of its record and loads the record
// back into it: true when both the save and the load succeed.
template <typename C> bool reloadWithWordPatched(C& combatant, long offset, std::int32_t value)
{
    std::FILE* file = std::tmpfile();
    if (!file)
        return false;
    bool loaded = false;
    {
        SaveStreamScope scope(file);
        if (combatant.save(file)) {
            std::fseek(file, offset, SEEK_SET);
            std::fwrite(&value, 4, 1, file);
            std::rewind(file);
            loaded = combatant.load(file);
        }
    }
    std::fclose(file);
    return loaded;
}
