// npc.flx over arbitrary bytes: a file that is no archive leaves the manager unpublished, a short
// entry 0 fills what it holds, and nothing is read outside the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "npc/NPCDataManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = [] {
        char name[] = "/tmp/q7-npc-archive-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        return std::string(name);
    }();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    {
        NPCDataManager npcs(path);
        if (npcs.isOpen() != (npcData == &npcs))
            std::abort();
    }
    if (npcData)
        std::abort();
    return 0;
}
