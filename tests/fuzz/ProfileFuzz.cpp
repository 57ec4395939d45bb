// The ini reader and writer over arbitrary text: lookups and rewrites must stay in bounds, and a
// rewritten text must answer the value just written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* section : {"Game", "Sound", ""}) {
        if (const auto value = win::findProfileValue(text, section, "Start"))
            win::parseProfileInt(*value);
        const std::string rewritten = win::setProfileValue(text, section, "Start", "q7char");
        if (*section) {
            const auto back = win::findProfileValue(rewritten, section, "Start");
            if (!back || *back != "q7char")
                std::abort();
        }
    }
    return 0;
}
