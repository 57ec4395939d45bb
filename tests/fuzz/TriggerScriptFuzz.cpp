// The trigger interpreter over arbitrary scripts: the input is cut into four scripts that a small
// world's items run through their triggers (nested runs, movers and all); a few frames pass.
// Nothing may crash, loop for ever or leave the interpreter's state behind.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "FakeUsecodeWorld.h"
#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "usecode/TriggerArchiveWriter.h"
#include "usecode/TriggerSystem.h"
#include "world/Item.h"

namespace {

// Runs arbitrary trigger scripts in a small fake world and checks that the interpreter is idle
// afterwards. The input becomes scripts 1 to 4 of a scratch archive, twelve items get properties
// holding numbers in that range, and four of them are triggered before eight frames pass. Process
// table, flags and NPC table are global, so they are reset for each input.
const std::string& scratchPath()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/q7-fuzz-scripts-" + std::to_string(getpid()) + ".flx";
    }();
    return path;
}

// Types below 1000 are their own base and 1000 to 1199 share base 1000, so 1003 and 1134 both map
// to 1000.
std::vector<int> baseTypes()
{
    std::vector<int> bases(1200);
    for (int n = 0; n < 1200; ++n)
        bases[static_cast<std::size_t>(n)] = n < 1000 ? n : 1000;
    return bases;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setLogSink(nullptr);
    std::map<int, std::vector<std::uint8_t>> scripts;
    // Rounded up so no byte is lost: 10 bytes are cut 3, 3, 3 and 1. With 5 bytes the cuts are 2,
    // 2, 1 and 0, where the clamping to size keeps the last start inside the input.
    const std::size_t quarter = (size + 3) / 4;
    for (int n = 0; n < 4; ++n) {
        const std::size_t from = std::min(size, n * quarter);
        const std::size_t to = std::min(size, from + quarter);
        scripts[n + 1] = std::vector<std::uint8_t>(data + from, data + to);
    }
    if (!TriggerArchiveWriter::writeEntries(scratchPath(), scripts, 8))
        return 0;

    initProcessTable();
    GlobalFlags::clear();
    resetNpcTable();
    {
        FakeUsecodeWorld world(baseTypes());
        TriggerSystem* system = TriggerSystem::create(scratchPath(), false);
        if (!system)
            std::abort();
        world.add(0, {0, 0, 0});
        std::vector<Item*> items;
        for (int n = 0; n < 12; ++n) {
            // Items 0 to 3 get types 1000 to 1003, items 4 to 7 type 1134, and the last four take
            // theirs from input bytes, or from n when there are none.
            const int type = n < 4 ? 1000 + n : (n < 8 ? 1134 : static_cast<int>((size ? data[static_cast<std::size_t>(n) % size] : n) % 1200));
            Item* item = world.add(type, {n * 40, n * 25, 0}, n % 3 ? Item::flagShown : 0x2 | Item::flagShown,
                                   static_cast<std::uint16_t>(n % 5));
            // Two numbers from 1 to 4 are packed into each property, low half and high half. Item
            // 3 gets 4 and 1 here, 2 and 3 in property 59.
            world.setProperty(item, 62, (n % 4 + 1) | ((n + 1) % 4 + 1) << 16);
            world.setProperty(item, 59, ((n + 2) % 4 + 1) | ((n + 3) % 4 + 1) << 16);
            items.push_back(item);
        }
        for (int which = 0; which < 4; ++which)
            system->triggerItem(items[static_cast<std::size_t>(which)], which, 0);
        for (int frame = 0; frame < 8; ++frame)
            runProcesses();
        if (system->currentRun() || system->registers().hasList || system->busy)
            std::abort();
        // Processes go first, while the trigger system and the world they may still refer to
        // exist.
        killAllProcesses();
        initProcessTable();
        delete system;
    }
    std::remove(scratchPath().c_str());
    return 0;
}
