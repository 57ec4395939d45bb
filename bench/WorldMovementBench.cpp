// 500 characters of the sample world walking over its terrain: each is a world item on the start map
// wearing the sample humanoid (appearance 87) with the movement controller createMovesys makes for
// it, so a step finds its floor through its collision object and moves the item through the store.
// One frame runs every movement controller, then updates every character's pose (the sample clips,
// as the controllers chose them). Prints milliseconds per frame for each half, and a checksum of the
// final positions that a change meant to keep behaviour must leave as it was. Beside the wall-clock
// times it prints the thread's CPU time, which waits for a busy machine's cores leave out.
//
// Usage: world_movement_bench [frames]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "bench/BenchSampleWorld.h"

#include "core/ProcessTable.h"
#include "creatures/Movesys.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "scene/Element.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/SaveGameManager.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int characters = 500;
constexpr int frameMs = 33;
// A body type no NPC record claims, so entering the fast area binds nothing by itself.
constexpr std::uint16_t characterType = 400;
constexpr std::uint16_t humanoidAppearance = 87;

std::uint32_t now = 1000;
std::uint32_t benchTick() { return now; }

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The CPU time this thread has used, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

struct Walker {
    ItemHandle item;
    QOMovementCon* movement = nullptr;
    QOAnimCon* pose = nullptr;
    Vector3 start;
};

// FNV-1a over the bit patterns of every controller's final position, in walker order.
std::uint64_t positionChecksum(const std::vector<Walker>& walkers)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const Walker& walker : walkers) {
        const Vector3& p = walker.movement->getPositionRef();
        for (const float c : {p.x, p.y, p.z}) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &c, sizeof bits);
            for (int i = 0; i < 4; ++i) {
                hash ^= (bits >> (8 * i)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    }
    return hash;
}

// A 25 x 20 grid, 120 units apart, centred on the avatar's start, all facing one way: the crowd walks
// abreast, so each character steps over the terrain rather than into its neighbours.
std::vector<Walker> placeWalkers(GameMap& map)
{
    std::vector<Walker> walkers;
    MapItemStore* store = map.itemStore();
    const SaveGameHeader start;
    for (int n = 0; n < characters && store; ++n) {
        const auto x = static_cast<std::int32_t>(start.avatarPosition[0]) + (n % 25 - 12) * 120;
        const auto y = static_cast<std::int32_t>(start.avatarPosition[1]) + (n / 25 - 10) * 120;
        const std::int32_t z = map.getHeight(std::max(x, 0), std::max(y, 0));
        if (!store->createItem(characterType, humanoidAppearance, x, y, z, Item::flagSolid))
            continue;
        Item* placed = store->placeItem(x, y, z, &Quaternion::identity);
        QOMovementCon* movement = placed ? createMovesys(0, placed) : nullptr;
        if (!movement)
            continue;
        FastAreaEntry* entry = store->getFastAreaEntry(placed);
        QOAnimCon* pose = entry && entry->element ? entry->element->animController : nullptr;
        // Posed as if every one were on screen.
        if (pose)
            pose->setApplyTransforms();
        walkers.push_back({ItemHandle(placed), movement, pose, movement->getPositionRef()});
    }
    return walkers;
}

// One frame of movement: every controller walks on (a new step when its queue is empty) and runs.
void stepMovement(std::vector<Walker>& walkers, bool turn)
{
    now += frameMs;
    for (Walker& walker : walkers) {
        QOMovementCon* con = walker.movement;
        if (turn)
            con->setYaw(con->getYaw() + 3.1415927f);
        if (con->queuedCount() == 0)
            con->moveForward(-1, 0);
        con->run();
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    std::string error;
    // A folder of this process's own under TMPDIR, so benches run side by side don't share one.
    const std::string folderName = "q7-world-movement-bench-" + std::to_string(getpid());
    const std::string folder = prepareSampleRuntime(folderName.c_str(), error);
    if (folder.empty()) {
        std::fprintf(stderr, "the sample world could not be built: %s\n", error.c_str());
        return 1;
    }
    initProcessTable();
    if (!initRuntime() || !initGame() || !gameApp || !gameApp->currentMap) {
        std::fprintf(stderr, "the game did not start\n");
        shutdownRuntime();
        return 1;
    }
    // Let the fast area load every cell around the start.
    for (int i = 0; i < 200; ++i)
        updateGame();

    QOMovementCon::setTickSource(&benchTick);
    std::vector<Walker> walkers = placeWalkers(*gameApp->currentMap);
    const auto posed = std::count_if(walkers.begin(), walkers.end(), [](const Walker& w) { return w.pose; });
    std::printf("%zu characters with movement controllers, %ld with poses, then %d frames of %d ms\n",
                walkers.size(), static_cast<long>(posed), frames, frameMs);

    // The first step caches every controller in at its place: timed on its own.
    const Clock::time_point firstStart = Clock::now();
    stepMovement(walkers, false);
    const Clock::duration first = Clock::now() - firstStart;

    Clock::duration movement{};
    Clock::duration poses{};
    Clock::duration worstMovement{};
    double movementCpu = 0.0;
    double posesCpu = 0.0;
    for (int frame = 0; frame < frames; ++frame) {
        // Everyone turns about every four seconds, so the crowd stays near the start.
        const double moveCpuStart = threadCpuMs();
        const Clock::time_point moveStart = Clock::now();
        stepMovement(walkers, frame % 120 == 119);
        const Clock::time_point poseStart = Clock::now();
        const double poseCpuStart = threadCpuMs();
        for (const Walker& walker : walkers)
            if (walker.pose)
                walker.pose->update(frameMs);
        const Clock::time_point end = Clock::now();
        movementCpu += poseCpuStart - moveCpuStart;
        posesCpu += threadCpuMs() - poseCpuStart;
        movement += poseStart - moveStart;
        poses += end - poseStart;
        worstMovement = std::max(worstMovement, poseStart - moveStart);
    }

    float moved = 0.0f;
    int live = 0;
    for (const Walker& walker : walkers) {
        moved += (walker.movement->getPositionRef() - walker.start).lengthXY();
        live += Item::isLive(walker.item.get()) ? 1 : 0;
    }
    std::printf("first step (caching in): %.1f ms\n", ms(first));
    std::printf("movement steps: %.3f ms per frame (worst %.3f ms), CPU %.3f ms per frame\n", ms(movement) / frames,
                ms(worstMovement), movementCpu / frames);
    std::printf("pose updates:   %.3f ms per frame, CPU %.3f ms per frame\n", ms(poses) / frames, posesCpu / frames);
    std::printf("items still live %d, mean distance from the start %.1f units\n", live,
                walkers.empty() ? 0.0f : moved / static_cast<float>(walkers.size()));
    std::printf("final positions checksum %016llx\n", static_cast<unsigned long long>(positionChecksum(walkers)));

    const bool ran = !walkers.empty();
    walkers.clear();
    QOMovementCon::setTickSource(nullptr);
    shutdownRuntime();
    std::filesystem::remove_all(folder);
    return ran ? 0 : 1;
}
