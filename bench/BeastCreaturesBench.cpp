// A pack of 12 wolves, 8 giant spiders and 20 giant rats in rings about the avatar on the sample
// world's start map: each an NPC whose body the game binds with the combatant its creature type
// makes (through the combatant factory) and the controller of its movement type, all hostile to
// the avatar, who is kept invulnerable so that the fight goes on. One frame runs the combat
// system's step (the beasts' own behaviour), the path walks the beasts started and every
// controller. Prints milliseconds of wall and thread CPU time per frame (goal under 0.5 ms).
//
// Usage: beast_creatures_bench [frames]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

#include "bench/BenchCreatures.h"
#include "bench/BenchSampleWorld.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "creatures/BeastCombatant.h"
#include "creatures/RoamingCombatant.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantFactory.h"
#include "npc/NPCRecord.h"
#include "npc/NewPathfinder.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "world/GameMap.h"
#include "world/Item.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Family {
    const char* name;
    int count;
    int creatureType;
    int movementType;
    float ring; // distance from the avatar, world units
};
constexpr Family Families[] = {
    {"wolves", 12, 25, 7, 500.0f},
    {"spiders", 8, 23, 17, 700.0f},
    {"rats", 20, 20, 4, 300.0f},
};
constexpr int frameMs = 33;
// Runtime NPC numbers no sample NPC takes.
constexpr int firstNpc = 400;
constexpr std::uint16_t bodyAppearance = 87;

std::uint32_t now = 1000;
std::uint32_t benchTick() { return now; }

// Runs the path walks of the NPCs from first to last (the scheduler's other processes wait);
// answers how many ran.
int runWalks(int first, int last)
{
    int ran = 0;
    for (int pid = 0; pid < ProcessTable::SlotCount; ++pid) {
        auto* walk = dynamic_cast<NewPathfinder*>(getProcess(pid));
        if (!walk || walk->hasFlag(Process::FlagTerminated) || walk->hasFlag(Process::FlagSuspended))
            continue;
        const int npc = walk->request().npc;
        if (npc >= first && npc < last) {
            walk->run();
            ++ran;
        }
    }
    return ran;
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const std::string folder = startBenchGame("beast-bench");
    if (folder.empty())
        return 1;
    NPCRecord& avatar = npcTable[0];
    Item* avatarBody = avatar.getItem();
    if (!Item::isLive(avatarBody)) {
        std::fprintf(stderr, "the avatar has no body\n");
        shutdownRuntime();
        return 1;
    }
    avatar.flags |= NPCFlag::Invulnerable;
    const Vector3 centre = Vector3::fromPosition(avatarBody->getWorldPosition());
    QOMovementCon::setTickSource(&benchTick);
    RoamingCombatant::tickCount = &benchTick;
    beast::tickSource = &benchTick;

    std::vector<QOMovementCon*> controllers;
    std::vector<Vector3> starts;
    GameMap& map = *gameApp->currentMap;
    int npc = firstNpc;
    for (const Family& family : Families) {
        int placed = 0;
        int ownClass = 0;
        for (int k = 0; k < family.count; ++k, ++npc) {
            const float angle = 6.2831853f * static_cast<float>(k) / static_cast<float>(family.count);
            const std::int32_t x = std::max(0, static_cast<std::int32_t>(centre.x - std::sin(angle) * family.ring));
            const std::int32_t y = std::max(0, static_cast<std::int32_t>(centre.y + std::cos(angle) * family.ring));
            npcTable[npc].flags |= NPCFlag::Hostile | NPCFlag::BornHostile;
            if (QOMovementCon* c = placeBenchCreature(npc, family.creatureType, family.movementType, x, y,
                                                      map.getHeight(x, y), bodyAppearance)) {
                controllers.push_back(c);
                starts.push_back(c->getPositionRef());
                ++placed;
                const Combatant* made = combatSystem->getCombatant(npc);
                ownClass += made && typeid(*made) != typeid(Combatant) ? 1 : 0;
            }
        }
        std::printf("%s: %d of %d placed, %d with the behaviour %s (the others the plain Combatant)\n",
                    family.name, placed, family.count, ownClass, combatantClassName(family.creatureType));
    }
    std::printf("%zu creatures with controllers, %d combatants, then %d frames of %d ms\n", controllers.size(),
                combatSystem->activeCount(), frames, frameMs);

    // The beasts' state changes are counted, not printed.
    static int stateChanges = 0;
    const LogSink previous = setLogSink([](const char* text) {
        if (std::string(text).rfind("creature:", 0) == 0)
            ++stateChanges;
    });
    long walkSteps = 0;
    double cpu = 0.0;
    Clock::duration wall{};
    for (int frame = 0; frame < frames; ++frame) {
        now += frameMs;
        const double cpuStart = threadCpuMs();
        const Clock::time_point wallStart = Clock::now();
        combatSystem->update(frameMs);
        walkSteps += runWalks(firstNpc, npc);
        for (QOMovementCon* c : controllers)
            c->run();
        wall += Clock::now() - wallStart;
        cpu += threadCpuMs() - cpuStart;
    }
    setLogSink(previous);
    std::printf("combat and controller steps: %.3f ms per frame, CPU %.3f ms per frame (goal < 0.5 ms)\n",
                std::chrono::duration<double, std::milli>(wall).count() / frames, cpu / frames);

    float moved = 0.0f;
    for (std::size_t i = 0; i < controllers.size(); ++i)
        moved += (controllers[i]->getPositionRef() - starts[i]).length();
    std::printf("%ld walk steps, %d logged changes of state\n", walkSteps, stateChanges);
    std::printf("mean distance from the start %.1f units\n",
                controllers.empty() ? 0.0f : moved / static_cast<float>(controllers.size()));

    const bool ran = !controllers.empty();
    controllers.clear();
    beast::tickSource = nullptr;
    RoamingCombatant::tickCount = nullptr;
    QOMovementCon::setTickSource(nullptr);
    shutdownRuntime();
    std::filesystem::remove_all(folder);
    return ran ? 0 : 1;
}
