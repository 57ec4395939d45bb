// The humanoid creature classes' costs: one frame's combat step of 40 humanoid creatures of mixed
// classes fighting 10 townsfolk (goal under 1 ms), and one frame of a SkeletonReform flight of its
// eleven bones (goal under 20 us). The combatants have no bodies: they stand at their record
// positions and decide, choose targets and draw their weapons as far as a body-less fighter can.
// The flight runs on real item records with poses kept beside them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>

#include "bench/BenchItemYard.h"
#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "creatures/CreatureFactory.h"
#include "creatures/humanoid/SkeletonBoneWorld.h"
#include "creatures/humanoid/SkeletonReform.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

namespace {

// Both benchmarks borrow global state, time one step per loop pass and put the globals back once
// the loop is over. The combat half fills NPC records 1 to 50, adopts a combatant for each and
// then times only the update. The flight half joins SkeletonReform to the poses map through the
// two function hooks of SkeletonBoneWorld, so a step reads and writes poses there. State carries
// over from one pass to the next in both, so a pass is the next frame of a running scene, not a
// fresh start.
constexpr int HumanoidTypes[] = {9, 14, 15, 22, 34, 36, 38, 39, 40, 41, 42, 46, 49, 56, 57, 61, 62, 63};

void humanoidCombatStep(benchmark::State& state)
{
    const LogSink previous = setLogSink([](const char*) {});
    resetNpcTable();
    CombatSystem combat;
    CombatSystem* before = combatSystem;
    // The global pointer now refers to a local object, so it has to be put back before this
    // function returns or it would dangle.
    combatSystem = &combat;
    for (int npc = 1; npc <= 50; ++npc) {
        NPCRecord& r = npcTable[npc];
        r.hitPoints = r.maxHitPoints = r.baseMaxHitPoints = 1000;
        r.sightRange = 800;
        const bool creature = npc <= 40;
        // The remainder deals the 18 types out in turn: npc 1 gets index 1 (type 14), npc 18 wraps
        // to index 0 (type 9) and npc 40 ends on index 4 (type 34).
        r.creatureType = creature ? HumanoidTypes[npc % std::size(HumanoidTypes)] : 20;
        if (creature)
            r.flags |= NPCFlag::BornHostile | NPCFlag::Hostile;
        r.positionX = 1000 + (npc % 10) * 60;
        // Rows of ten, 60 apart, with the townsfolk pushed 400 further. Npc 40 stands at (1000,
        // 1240) and npc 41 at (1060, 1640), about 404 apart and so well within the sight range of
        // 800.
        r.positionY = 1000 + (npc / 10) * 60 + (creature ? 0 : 400);
        Combatant* made = combat.adoptCombatant(makeCreatureCombatant(r.creatureType, npc));
        made->resetCombatState();
        made->engaged = 1;
    }
    for (auto _ : state)
        combat.update(16);
    state.counters["combatants"] = static_cast<double>(combat.activeCount());
    combat.reset();
    combatSystem = before;
    resetNpcTable();
    setLogSink(previous);
}
BENCHMARK(humanoidCombatStep)->Name("combat step, 40 humanoid creatures and 10 townsfolk (goal < 1 ms)")
    ->Unit(benchmark::kMicrosecond);

struct Pose {
    Vector3 position;
    Quaternion orientation;
};
std::map<std::uint32_t, Pose> poses;

void reformFlightFrame(benchmark::State& state)
{
    BenchItemYard yard("humanoid-bench");
    processTable().setRegistrationEnabled(false);
    SkeletonBoneWorld& world = SkeletonBoneWorld::get();
    const SkeletonBoneWorld saved = world;
    world.modelPose = [](Item* item, Vector3& position, Quaternion& orientation) {
        // Indexing the map adds an entry for an unknown item, so restart() must have written every
        // bone's pose before the first step.
        const Pose& pose = poses[ItemHandle(item).getIndex()];
        position = pose.position;
        orientation = pose.orientation;
    };
    world.moveItem = [](const ItemHandle& item, const Vector3& position, const Quaternion& orientation) {
        poses[item.getIndex()] = Pose{position, orientation};
        return true;
    };
    const Vector3 centre(2000.0f, 2000.0f, 0.0f);
    SkeletonReform reform;
    auto restart = [&] {
        for (int row = 0; row < SkeletonPartTable::count; ++row) {
            SkeletonReform::Part& p = reform.parts[static_cast<std::size_t>(row)];
            const float angle = 0.57f * static_cast<float>(row);
            poses[p.part.getIndex()] = Pose{centre + Vector3(60.0f * std::cos(angle), 60.0f * std::sin(angle), 0.0f), {}};
            p.targetPosition = centre + Vector3(0.0f, 3.0f * static_cast<float>(row), 20.0f + 4.0f * row);
            p.targetOrientation = Quaternion::fromAxisLetter('Z', 0.2f * static_cast<float>(row));
            p.startPoint = p.movingTarget = centre;
            p.secondPhase = 0;
            // This needs the pose written above. For row 0 the bone is 60 along x from the centre,
            // and the cross product gives (0, 60, 0): level, at right angles to the line to the
            // centre, and not of unit length.
            p.spinAxis = Vector3(0.0f, 0.0f, -1.0f).cross(centre - poses[p.part.getIndex()].position);
            p.spinRate = 0.35f;
        }
    };
    for (int row = 0; row < SkeletonPartTable::count; ++row)
        reform.parts[static_cast<std::size_t>(row)].part =
            ItemHandle(yard.item(SkeletonPartTable::row(row).itemType, 2000 + row, 2000));
    reform.centre = centre;
    reform.speed = 0.04f;
    // The parts must hold their handles by now, because restart() files the poses under the
    // handles' indices.
    restart();
    std::int64_t flights = 0;
    for (auto _ : state) {
        // A true result ends the flight, and the restart that follows is inside the timing.
        if (reform.stepAssembling(16)) {
            ++flights;
            restart();
        }
    }
    state.counters["flights"] = static_cast<double>(flights);
    for (SkeletonReform::Part& p : reform.parts)
        p.part.release();
    world = saved;
    poses.clear();
    processTable().setRegistrationEnabled(true);
}
BENCHMARK(reformFlightFrame)->Name("SkeletonReform flight of 11 bones, one frame (goal < 20 us)")
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
