// The physics block of a saved game over arbitrary bytes, without a world: a load either fails and
// keeps nothing, or leaves bodies (of items that no longer exist) that save again and are dropped
// by the next step.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "motion/physics/GlobalPhysics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GlobalPhysics physics(0);
    std::size_t offset = 0;
    const bool loaded =
        physics.load(std::span<const std::uint8_t>(data, size), offset, [](int) -> GameMap* { return nullptr; });
    if (!loaded) {
        if (offset != 0 || physics.bodyCount() != 0)
            std::abort();
        return 0;
    }
    if (offset > size)
        std::abort();
    std::vector<std::uint8_t> out;
    physics.prepareSave();
    physics.save(out);
    physics.step(0.05f);
    if (physics.bodyCount() != 0)
        std::abort();
    return 0;
}
