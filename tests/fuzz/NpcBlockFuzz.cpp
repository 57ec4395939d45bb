// The NPC data block and the combat block over arbitrary bytes, without a world: a block of
// another version or cut short is refused, offsets that name nothing are dropped, and a combat
// block whose count or indices are out of range, or whose combatants cannot be placed, is refused.

#include <cstddef>
#include <cstdint>

#include "npc/CombatSystem.h"
#include "npc/NPCDataManager.h"
#include "tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static NPCDataManager npcs;
    static CombatSystem combat;
    {
        FuzzFile file(data, size);
        if (file.get())
            npcs.loadBlock();
    }
    {
        FuzzFile file(data, size);
        if (file.get())
            combat.load(file.get());
    }
    combat.reset();
    return 0;
}
