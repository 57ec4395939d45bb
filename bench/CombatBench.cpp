// The combat system's costs: one frame's update over 50, 100 and 150 hostile combatants (goal under
// 1 ms at 150), natural-blow hit resolutions (goal above one million a second), and saving and
// loading the combatant records of the combat block and the NPC data block (goal under 5 ms each).
// The combatants have no bodies: they stand at their record positions, all born hostile, and
// every one picks a target each frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/CrashBox.h"
#include "core/SaveStream.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"

namespace {

// NPCs 1 to count, on a 40-unit grid, hostile to all (they carry no item, so none is a friend).
void placeHostiles(CombatSystem& combat, int count)
{
    resetNpcTable();
    for (int npc = 1; npc <= count; ++npc) {
        NPCRecord& r = npcTable[npc];
        r.hitPoints = r.maxHitPoints = 1000;
        r.sightRange = 600;
        r.creatureType = 20;
        r.flags |= NPCFlag::BornHostile | NPCFlag::Hostile;
        r.positionX = 1000 + (npc % 16) * 40;
        r.positionY = 1000 + (npc / 16) * 40;
        combat.addCombatant(npc);
    }
}

void combatUpdate(benchmark::State& state)
{
    const LogSink previous = setLogSink([](const char*) {});
    CombatSystem combat;
    placeHostiles(combat, static_cast<int>(state.range(0)));
    for (auto _ : state)
        combat.update(16);
    state.counters["combatants"] = static_cast<double>(combat.activeCount());
    combat.reset();
    resetNpcTable();
    setLogSink(previous);
}
BENCHMARK(combatUpdate)->Name("combat update, hostile combatants (goal < 1 ms at 150)")->Arg(50)->Arg(100)->Arg(150)
    ->Unit(benchmark::kMicrosecond);

void hitResolution(benchmark::State& state)
{
    const LogSink previous = setLogSink([](const char*) {});
    CombatSystem combat;
    placeHostiles(combat, 2);
    Combatant& attacker = *combat.getCombatant(1);
    Combatant& victim = *combat.getCombatant(2);
    NPCRecord& hurt = npcTable[2];
    CombatSystem::StrikeRow row;
    row.minimum = 2;
    row.maximum = 6;
    row.damageTypes = 1;
    const Sphere contact{victim.position(), 10.0f};
    std::int64_t landed = 0;
    for (auto _ : state) {
        // Every blow lands on a fresh victim: full hit points and no post-hit invulnerability.
        hurt.hitPoints = 1000;
        hurt.stateFlags &= ~NPCStateFlag::Recovering;
        hurt.flags &= ~NPCFlag::Dead;
        victim.attackers.clear();
        victim.opponents.clear();
        landed += combat.resolveStrikeHit(contact, attacker, victim, 0, row) ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["landed"] = static_cast<double>(landed);
    combat.reset();
    resetNpcTable();
    setLogSink(previous);
}
BENCHMARK(hitResolution)->Name("hit resolutions (goal > 1e6 items/s)");

void combatRecords(benchmark::State& state)
{
    CombatSystem combat;
    placeHostiles(combat, 150);
    std::FILE* file = std::tmpfile();
    const SaveStreamScope scope(file);
    bool ok = true;
    // The block's layout: version, count, indices, records, music words (the bodiless combatants
    // would be left out by CombatSystem::save, so the block is written here).
    for (auto _ : state) {
        std::rewind(file);
        ok = ok && SaveStream::writeI32(CombatSystem::saveVersion, file) &&
             SaveStream::writeI32(combat.activeCount(), file);
        for (Combatant* c = combat.activeHead(); c; c = c->nextActive)
            ok = ok && SaveStream::writeI32(c->npcIndex, file);
        for (Combatant* c = combat.activeHead(); c; c = c->nextActive)
            ok = ok && c->save(file);
        ok = ok && SaveStream::writeI32(combat.musicLevel, file) && SaveStream::writeI32(combat.musicNodeId, file) &&
             SaveStream::writeI32(combat.musicCountdown, file);
        std::rewind(file);
        std::int32_t word = 0;
        ok = ok && SaveStream::readI32(word, file) && SaveStream::readI32(word, file);
        for (Combatant* c = combat.activeHead(); c; c = c->nextActive)
            ok = ok && SaveStream::readI32(word, file);
        for (Combatant* c = combat.activeHead(); c; c = c->nextActive) {
            c->resetCombatState();
            ok = ok && c->load(file);
        }
        ok = ok && SaveStream::readI32(combat.musicLevel, file) && SaveStream::readI32(combat.musicNodeId, file) &&
             SaveStream::readI32(combat.musicCountdown, file);
    }
    if (!ok)
        state.SkipWithError("a record did not round-trip");
    std::fclose(file);
    combat.reset();
    resetNpcTable();
}
BENCHMARK(combatRecords)->Name("combat block with 150 combatant records, save and load (goal < 5 ms)")
    ->Unit(benchmark::kMicrosecond);

void npcBlock(benchmark::State& state)
{
    const LogSink previous = setLogSink([](const char*) {});
    const std::string path = std::string(P_tmpdir) + "/combat-bench-npc.flx";
    std::remove(path.c_str());
    NPCDataManager* npcs = new NPCDataManager(path);
    std::FILE* file = std::tmpfile();
    const SaveStreamScope scope(file);
    bool ok = npcs->isOpen();
    for (auto _ : state) {
        std::rewind(file);
        ok = ok && npcs->saveBlock();
        std::rewind(file);
        ok = ok && npcs->loadBlock();
    }
    if (!ok)
        state.SkipWithError("the NPC block did not round-trip");
    std::fclose(file);
    delete npcs;
    std::remove(path.c_str());
    resetNpcTable();
    setLogSink(previous);
}
BENCHMARK(npcBlock)->Name("NPC data block, save and load (goal < 5 ms)")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
