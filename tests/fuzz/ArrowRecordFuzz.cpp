// The flying arrow's save record over arbitrary bytes: a load either fails or leaves an arrow that
// saves again to a record that loads once more.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "npc/ArrowProjectile.h"
#include "tests/fuzz/FuzzFile.h"
#include "world/ItemHandleTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool prepared = [] {
        ItemHandleTable::init();
        return true;
    }();
    (void)prepared;
    const FuzzFile input(data, size);
    std::FILE* file = input.get();
    if (!file)
        return 0;
    ArrowProjectile arrow;
    if (arrow.load(file) == 1) {
        if (std::FILE* out = std::tmpfile()) {
            if (arrow.save(out) == 1) {
                std::rewind(out);
                ArrowProjectile again;
                if (again.load(out) != 1)
                    std::abort();
            }
            std::fclose(out);
        }
    }
    return 0;
}
