// The character file's reader over arbitrary text: it stays in bounds and whatever it accepts
// holds values the game can use.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/CharacterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CharacterFile file;
    if (!parseCharacterFile(text, file))
        return 0;
    const bool sane = file.strength >= 0 && file.strength <= 3 && file.maxHp >= 0 && file.maxHp <= 0xFFFF &&
                      file.currentMana >= 0 && file.currentMana <= 0xFFFF && file.hudMode >= 0 && file.hudMode <= 2 &&
                      file.timeOfDay() < 12960000u;
    if (!sane)
        std::abort();
    for (int set : file.armour)
        if (set < 0 || set >= CharacterFile::ArmourSets)
            std::abort();
    for (const CharacterItem& item : file.backpack)
        if (item.type < 0 || item.type > 0xFFFF)
            std::abort();
    return 0;
}
