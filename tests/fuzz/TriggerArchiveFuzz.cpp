// The trigger archive over arbitrary bytes: the trigger system opens it or refuses it, and every
// script it reads holds at most 85 commands and no label past them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/FlexFile.h"
#include "tests/fuzz/FuzzScratch.h"
#include "usecode/TriggerSystem.h"

namespace {

const std::string& scratchPath()
{
    static const std::string path = fuzzScratchPath("triggers", ".flx");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!writeFuzzScratch(scratchPath(), data, size))
        return 0;
    TriggerSystem* system = TriggerSystem::create(scratchPath(), false);
    if (system && system->archive()) {
        const int count = system->archive()->getEntryCount();
        for (int id = -1; id < count && id < 256; ++id) {
            system->script().read(system->archive(), id);
            const int commands = system->script().commandCount();
            if (commands < 0 || commands > TriggerScript::maxCommands)
                std::abort();
            for (int label = 0; label < 4; ++label) {
                if (system->script().findLabel(label) >= commands)
                    std::abort();
            }
            if (system->script().command(commands).opcode != TriggerCommand::endOpcode)
                std::abort();
        }
    }
    delete system;
    std::remove(scratchPath().c_str());
    return 0;
}
