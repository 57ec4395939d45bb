// The combat block and a combatant's record over arbitrary bytes, without a world: the block's
// load keeps its music level in range and creates no combatant it cannot place; a record that
// loads names only NPCs of the table and saves again at its fixed size.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/FuzzFile.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"

namespace {

bool namesAnNpc(std::int32_t npc)
{
    return npc >= -1 && npc < NPCRecord::tableSize;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        const FuzzFile input(data, size);
        if (!input.get())
            return 0;
        CombatSystem combat;
        combat.load(input.get());
        if (combat.musicLevel < 0 || combat.musicLevel > 6 || combat.activeCount() != 0)
            std::abort();
    }
    const FuzzFile input(data, size);
    if (!input.get())
        return 0;
    Combatant combatant(1);
    if (!combatant.load(input.get()))
        return 0;
    if (!namesAnNpc(combatant.target) || !namesAnNpc(combatant.charmer) || combatant.npcIndex != 1)
        std::abort();
    std::FILE* out = std::tmpfile();
    if (!out)
        return 0;
    const SaveStreamScope scope(out);
    const long listed = 4L * (combatant.attackers.getCount() + combatant.opponents.getCount());
    if (!combatant.save(out) || std::ftell(out) != static_cast<long>(Combatant::recordSize) + listed)
        std::abort();
    std::fclose(out);
    return 0;
}
