// 30 flyers (songbirds) over the lake shore of the sample world (map 1, at its marker 2006) and 30
// swimmers (fish schools) in its lake: each is an NPC whose body the game binds, so it has the
// controller and the combatant its movement and creature types make. One frame runs the combat system's step (the creatures' own behaviour)
// and every controller. Prints milliseconds of wall and thread CPU time per frame (goal under
// 0.5 ms).
//
// Usage: air_water_creatures_bench [frames]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchCreatures.h"
#include "bench/BenchSampleWorld.h"

#include "core/ProcessTable.h"
#include "creatures/Movesys.h"
#include "creatures/RoamingCombatant.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int perFamily = 30;
constexpr int frameMs = 33;
// NPC numbers no sample NPC takes.
constexpr int firstNpc = 200;
constexpr std::uint16_t bodyAppearance = 87;
// The lake shore's map, its shore marker and the lake's middle, its water level and its reach.
constexpr int shoreMap = 1;
constexpr int shoreMarkerTag = 2006;
constexpr int markerType = 1134;
constexpr std::int32_t lakeX = 4096;
constexpr std::int32_t lakeY = 3700;
constexpr std::int32_t waterLevel = 850;

std::uint32_t now = 1000;
std::uint32_t benchTick() { return now; }

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    const std::string folder = startBenchGame("air-water-bench");
    if (folder.empty())
        return 1;
    ItemSearch cursor;
    Item* marker = gameMapTable->getMap(shoreMap) ? findItemWithTag(cursor, shoreMap, shoreMarkerTag, markerType)
                                                  : nullptr;
    if (!marker) {
        std::fprintf(stderr, "the sample world has no marker %d on map %d\n", shoreMarkerTag, shoreMap);
        shutdownRuntime();
        return 1;
    }
    gameApp->changeMap(shoreMap, marker, false, nullptr, nullptr, false);
    for (int i = 0; i < 200; ++i)
        updateGame();
    const Vector3 shore = Vector3::fromPosition(marker->getWorldPosition());
    QOMovementCon::setTickSource(&benchTick);
    RoamingCombatant::tickCount = &benchTick;

    std::vector<QOMovementCon*> controllers;
    std::vector<Vector3> starts;
    std::size_t flyerCount = 0;
    GameMap& map = *gameApp->currentMap;
    for (int n = 0; n < 2 * perFamily; ++n) {
        const bool flyer = n < perFamily;
        const int k = n % perFamily;
        // Flyers in rows along the shore; swimmers in rows about the lake's middle, halfway between
        // its bed and the water.
        const std::int32_t x = (flyer ? static_cast<std::int32_t>(shore.x) : lakeX) + (k % 10 - 5) * 120;
        const std::int32_t y = flyer ? static_cast<std::int32_t>(shore.y) + (k / 10) * 150 : lakeY + (k / 10 - 1) * 200;
        const std::int32_t ground = map.getHeight(std::max(x, 0), std::max(y, 0));
        QOMovementCon* c = flyer ? placeBenchCreature(firstNpc + n, 28, 11, x, y, ground + 300, bodyAppearance)
                                 : placeBenchCreature(firstNpc + n, 51, 23, x, y, (ground + waterLevel) / 2, bodyAppearance);
        if (c) {
            flyerCount += flyer ? 1 : 0;
            controllers.push_back(c);
            starts.push_back(c->getPositionRef());
        }
    }
    std::printf("%zu creatures with controllers, %d combatants, then %d frames of %d ms\n", controllers.size(),
                combatSystem->activeCount(), frames, frameMs);

    double cpu = 0.0;
    Clock::duration wall{};
    for (int frame = 0; frame < frames; ++frame) {
        now += frameMs;
        const double cpuStart = threadCpuMs();
        const Clock::time_point wallStart = Clock::now();
        combatSystem->update(frameMs);
        for (QOMovementCon* c : controllers)
            c->run();
        wall += Clock::now() - wallStart;
        cpu += threadCpuMs() - cpuStart;
    }
    std::printf("combat and controller steps: %.3f ms per frame, CPU %.3f ms per frame (goal < 0.5 ms)\n",
                std::chrono::duration<double, std::milli>(wall).count() / frames, cpu / frames);

    // The first controllers are the flyers' (in placing order).
    float moved[2] = {0.0f, 0.0f};
    std::size_t counted[2] = {0, 0};
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        const int family = flyerCount > i ? 0 : 1;
        moved[family] += (controllers[i]->getPositionRef() - starts[i]).length();
        ++counted[family];
    }
    for (int family = 0; family < 2; ++family)
        std::printf("%s: mean distance from the start %.1f units\n", family == 0 ? "flyers" : "swimmers",
                    counted[family] ? moved[family] / static_cast<float>(counted[family]) : 0.0f);

    const bool ran = !controllers.empty();
    controllers.clear();
    RoamingCombatant::tickCount = nullptr;
    QOMovementCon::setTickSource(nullptr);
    shutdownRuntime();
    std::filesystem::remove_all(folder);
    return ran ? 0 : 1;
}
