// Magic throughput on the usecode test world: a cast among 200 active spells of 20 casters, a frame
// of 100 running spells paying upkeep, and the save and load of 100 spell records with the active
// list.

#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "magic/SpellClasses.h"
#include "magic/spells/SpellIgnite.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int CasterCount = 20;

// A spell that holds its place in the active list; with upkeep it pays a frame's 16 ms each run.
class BenchSpell : public Spell {
public:
    BenchSpell(int spell, Item* caster, bool upkeep) : Spell(spell, caster, nullptr, 0, -1, 0), upkeep_(upkeep)
    {
        procType = 106 + spell;
    }
    void run() override
    {
        if (upkeep_) {
            addUpkeepTime(16);
            payUpkeep();
        }
    }

private:
    bool upkeep_;
};

// A loaded record gives the process the slot it was saved in; this one never joins the table.
class LoadedIgnite : public SpellIgnite {
public:
    ~LoadedIgnite() override { setPid(-1); }
};

struct MagicBenchWorld {
    MagicBenchWorld() : world(baseTypes())
    {
        initProcessTable();
        resetNpcTable();
        SpellClasses::clear();
        for (int n = 1; n <= 47; ++n)
            SpellClasses::set(n, [](Item* caster, Item*, std::uint32_t, int, int) -> Spell* {
                return new BenchSpell(8, caster, false);
            });
        for (int n = 0; n < CasterCount; ++n) {
            casters.push_back(world.add(1 + n, {100 * n, 0, 0}));
            npcTable[1 + n].mana = 60000;
        }
    }
    ~MagicBenchWorld()
    {
        killAllProcesses();
        initProcessTable();
        SpellClasses::clear();
        resetNpcTable();
    }
    static std::vector<int> baseTypes()
    {
        std::vector<int> types(600);
        for (std::size_t n = 0; n < types.size(); ++n)
            types[n] = static_cast<int>(n);
        types[576] = 576;
        types[577] = 576;
        return types;
    }
    // perCaster spells of each caster, of lasting kinds (7, 11, 18, 19, 26 and 28 in turn).
    void fill(int perCaster, bool upkeep)
    {
        const int kinds[] = {7, 11, 18, 19, 26, 28};
        for (int s = 0; s < perCaster; ++s)
            for (Item* caster : casters)
                new BenchSpell(kinds[s % 6], caster, upkeep);
    }

    FakeUsecodeWorld world;
    MagicManager magic;
    std::vector<Item*> casters;
};

void BM_CastAmong200Active(benchmark::State& state)
{
    MagicBenchWorld w;
    w.fill(10, false);
    std::size_t n = 0;
    for (auto _ : state) {
        Item* caster = w.casters[n++ % CasterCount];
        Spell* spell = w.magic.castSpell(caster, 8, nullptr, 0, -1, 0);
        benchmark::DoNotOptimize(spell);
        state.PauseTiming();
        if (spell)
            spell->fail();
        runProcesses();
        npcTable[caster->type()].mana = 60000;
        state.ResumeTiming();
    }
    state.counters["active"] = static_cast<double>(w.magic.activeSpells().size());
}
BENCHMARK(BM_CastAmong200Active)->Unit(benchmark::kMicrosecond);

void BM_FrameOf100SpellsWithUpkeep(benchmark::State& state)
{
    MagicBenchWorld w;
    w.fill(5, true);
    for (auto _ : state) {
        runProcesses();
        state.PauseTiming();
        for (int n = 0; n < CasterCount; ++n)
            npcTable[1 + n].mana = 60000;
        state.ResumeTiming();
    }
    state.counters["spells"] = static_cast<double>(w.magic.activeSpells().size());
}
BENCHMARK(BM_FrameOf100SpellsWithUpkeep)->Unit(benchmark::kMicrosecond);

void BM_SaveAndLoad100Spells(benchmark::State& state)
{
    MagicBenchWorld w;
    Item* torch = w.world.add(577, {50, 50, 0});
    std::vector<Spell*> spells;
    for (int n = 0; n < 100; ++n)
        spells.push_back(new SpellIgnite(w.casters[static_cast<std::size_t>(n % CasterCount)], torch, 0, -1, 0));
    for (auto _ : state) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
        for (Spell* spell : spells)
            spell->save(file.get());
        w.magic.save(file.get());
        std::rewind(file.get());
        setProcessRegistrationEnabled(false);
        std::vector<std::unique_ptr<LoadedIgnite>> loaded;
        for (std::size_t n = 0; n < spells.size(); ++n) {
            loaded.push_back(std::make_unique<LoadedIgnite>());
            if (loaded.back()->load(file.get()) != 1)
                state.SkipWithError("a record did not load");
        }
        setProcessRegistrationEnabled(true);
        MagicManager other;
        if (!other.load(file.get()))
            state.SkipWithError("the list did not load");
        other.fixLoadedEntries();
        benchmark::DoNotOptimize(loaded.data());
        // The other manager stands in for the loaded game's; the running one comes back.
        magicManager = &w.magic;
    }
}
BENCHMARK(BM_SaveAndLoad100Spells)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
