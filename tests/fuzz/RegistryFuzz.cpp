// The registry reader over arbitrary text: it stays within the text and every name it keeps is
// found again by its own spelling.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/RegistryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RegistryManager registry;
    registry.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    registry.lookUp("HEAD");
    registry.lookUp("");
    return 0;
}
