// The particle system's save record over arbitrary bytes, with no game around it: a load either
// refuses the record and keeps no particle, or leaves particles that save again to a record that
// loads, step through their ticks and are freed cleanly.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "effects/Poof.h"
#include "tests/fuzz/FuzzFile.h"
#include "world/ItemHandleTable.h"

namespace {

// A loaded record gives the process the table slot it was saved in; this one never joins the table.
class LoadedPoof : public Poof {
public:
    ~LoadedPoof() override { setPid(-1); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool prepared = [] {
        ItemHandleTable::init();
        return true;
    }();
    (void)prepared;
    std::vector<std::uint8_t> again;
    {
        const FuzzFile input(data, size);
        std::FILE* file = input.get();
        if (!file)
            return 0;
        Poof::freeAll();
        LoadedPoof process;
        if (process.load(file) != 1) {
            if (Poof::activeCount() != 0)
                std::abort();
            Poof::freeAll();
            return 0;
        }
        again = savedBytes(process);
        if (again.empty())
            std::abort();
    }
    // What was loaded saves to a record that loads.
    Poof::freeAll();
    {
        const FuzzFile input(again.data(), again.size());
        std::FILE* file = input.get();
        if (!file)
            return 0;
        LoadedPoof process;
        if (process.load(file) != 1)
            std::abort();
        process.postLoad();
        for (int tick = 0; tick < 3; ++tick)
            Poof::step();
    }
    Poof::freeAll();
    return 0;
}
