// The key-map reader over arbitrary text: every section's lines are bound into a command table;
// bindings must stay in code order and the text of each code must name a key of that code.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win/Profile.h"
#include "shell/KeyNames.h"
#include "shell/KeymapManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = setenv("Q7_HEADLESS", "1", 0) == 0;
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    KeymapManager keys;
    keys.registerCommand("jump", nullptr, 0, "undefined");
    keys.registerCommand("pause", nullptr, 1, "undefined");
    for (int category = 0; category < KeymapManager::CategoryCount; ++category) {
        for (const std::string& line : win::findProfileSection(text, KeymapManager::sectionName(category)))
            keys.bindLine(line);
    }
    for (const auto& command : keys.commands()) {
        if (command->name.size() > KeymapManager::MaxName)
            std::abort();
        for (std::size_t i = 1; i < command->bindings.size(); ++i) {
            if (command->bindings[i - 1].code > command->bindings[i].code)
                std::abort();
        }
        for (const KeyBinding& binding : command->bindings) {
            // A code's own text names a key of the same virtual-key code.
            std::string again = keyNameFromCode(binding.code);
            if (binding.code != 0 && !again.empty() && (parseKeyCombination(again) & 0xFF) != (binding.code & 0xFF))
                std::abort();
        }
    }
    return 0;
}
