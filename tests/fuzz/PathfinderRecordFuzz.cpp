// The pathfinder's save record over arbitrary bytes: a load either fails or leaves a walk (and its
// grid search) that saves again and is destroyed cleanly.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tests/fuzz/FuzzFile.h"
#include "npc/NewPathfinder.h"
#include "npc/PathSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzFile input(data, size);
    std::FILE* file = input.get();
    if (!file)
        return 0;
    NewPathfinder walk;
    if (walk.load(file) == 1) {
        if (std::FILE* out = std::tmpfile()) {
            walk.save(out);
            std::fclose(out);
        }
        // The search runs on a loaded grid without a walker: every probe finds no ground.
        if (PathSearch* search = const_cast<PathSearch*>(walk.search())) {
            search->setWalker(nullptr);
            search->runSearch(64);
            Vector3 point;
            for (int i = 0; i < 100000 && search->nextWaypoint(point); ++i) {
            }
            search->useBestAsGoal();
        }
    }
    return 0;
}
