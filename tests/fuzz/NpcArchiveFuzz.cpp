// npc.flx over arbitrary bytes: a file that is no archive leaves the manager unpublished, a short
// entry 0 fills what it holds, and nothing is read outside the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "npc/NPCDataManager.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = fuzzScratchPath("npc-archive", ".flx");
    if (!writeFuzzScratch(path, data, size))
        return 0;
    {
        NPCDataManager npcs(path);
        if (npcs.isOpen() != (npcData == &npcs))
            std::abort();
    }
    if (npcData)
        std::abort();
    return 0;
}
