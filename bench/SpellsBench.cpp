// Spells 5 to 16 on the usecode test world: the reagent spot search over a rolling terrain of
// ledges, a fade step of the infernal armour (19 bones), and a frame with twelve of the spells
// running at once (effects stand as plain items, as the spell tests have them).

#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "core/RegistryManager.h"
#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/ArmourWearer.h"
#include "magic/spells/FadeArmorProcess.h"
#include "magic/spells/SpellCreateReagents.h"
#include "magic/spells/SpellInfernalArmor.h"
#include "magic/spells/SpellRegistry.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// The effect starters below are plain functions without captures, so they reach the running world
// through this pointer. The SpellsBenchWorld constructor sets it and the destructor clears it, so
// two such worlds must not overlap.
FakeUsecodeWorld* current = nullptr;

// Puts a plain item of type 4239 where the source item stands; a source that is no longer live
// gives null instead of a position lookup.
Item* effectItem(Item* from)
{
    return Item::isLive(from) ? current->add(4239, current->position(from)) : nullptr;
}
Item* toItem(int, int, Item* from, Item*, const int[4]) { return effectItem(from); }
Item* atItem(int, int, Item* at, const int[4]) { return effectItem(at); }
Item* toPoint(int, int, Item*, const Vector3& to, const int[4]) { return current->add(4239, WorldPoint(to)); }
Item* toItemAt(int, int, Item*, Item*, const Vector3& at, const int[4]) { return current->add(4239, WorldPoint(at)); }
Vector3 noVelocity(Item*) { return Vector3(0, 0, -150); }

// The armour as alphas by bone, as the game's model nodes hold them.
class BenchWearer : public ArmourWearer {
public:
    // Fills the map with an entry for each listed bone, so boneAlpha finds them all afterwards.
    // Item and handle are ignored here and in the other overrides, as one wearer serves the whole
    // benchmark.
    std::uint32_t attach(Item*, bool visible) override
    {
        for (const Bone& bone : bones)
            alphas[boneNumber(bone.name)] = visible ? FullAlpha : 0;
        return 1;
    }
    void detach(Item*, std::uint32_t) override {}
    // A bone without an entry gives -1, which keeps it apart from a bone that is fully transparent
    // at 0.
    int boneAlpha(Item*, std::uint32_t, int bone) override
    {
        auto it = alphas.find(bone);
        return it == alphas.end() ? -1 : it->second;
    }
    void setBoneAlpha(Item*, std::uint32_t, int bone, int alpha) override { alphas[bone] = alpha; }
    void refreshAlpha(Item*) override {}
    void addLight(Item*, bool) override {}
    void setLightColour(Item*, int, int, int) override {}
    void removeLight(Item*) override {}
    void setFireWalking(Item*, bool) override {}
    std::map<int, int> alphas;
};

struct SpellsBenchWorld {
    SpellsBenchWorld()
    {
        current = &world;
        initProcessTable();
        resetNpcTable();
        registerSpellClasses();
        SpellEffectStarter::set(toItem, atItem);
        SpellEffectStarter::setPointAndVelocity(toPoint, noVelocity);
        SpellEffectStarter::setItemToItemAt(toItemAt);
        std::string names;
        // The bones get consecutive numbers from 100 in list order, one "number name" line each,
        // so the first line starts with 100 and the next with 101.
        int number = 100;
        for (const ArmourWearer::Bone& bone : ArmourWearer::bones)
            names += std::to_string(number++) + " " + bone.name.text() + "\r\n";
        registry.loadText(names);
        // The global points at a member of this struct, so the destructor has to reset it before
        // the member goes away.
        registryManager = &registry;
        ArmourWearer::install(&wearer);
        avatar = world.add(0, {4096, 4096, 0});
        world.avatarItem = avatar;
        // The avatar is item 0 and uses record 0. The large store of mana keeps repeated casts
        // from running dry.
        npcTable[0].mana = npcTable[0].maxMana = 30000;
        npcTable[0].hitPoints = npcTable[0].maxHitPoints = 100;
        model.cylinderHeight = 100.0f;
        model.cylinderRadius = 20.0f;
        world.elements[avatar] = &model;
        // Rolling ground with ledges every 96 units.
        world.terrain = [](int x, int y) { return static_cast<int>(40.0 * std::sin(x * 0.01) + 20.0 * std::cos(y * 0.013)); };
        world.floor = [](float x, float y) {
            const float ground = static_cast<float>(static_cast<int>(40.0 * std::sin(x * 0.01) + 20.0 * std::cos(y * 0.013)));
            // One strip of 96 units in three is raised by 50. For x = 4096 the quotient is 42, and
            // 42 % 3 is 0, so the point lies on a ledge; x = 4200 gives 43, remainder 1, and stays
            // at ground level. The ground term must match the terrain formula above.
            return (static_cast<int>(x) / 96) % 3 == 0 ? ground + 50.0f : ground;
        };
    }
    ~SpellsBenchWorld()
    {
        // Processes end first, while the world, the wearer and the hooks they may use still exist:
        // members are destroyed after this body. The hooks are then cleared so that nothing global
        // points into a dead struct.
        killAllProcesses();
        initProcessTable();
        ArmourWearer::install(nullptr);
        SpellEffectStarter::set(nullptr, nullptr);
        SpellEffectStarter::setPointAndVelocity(nullptr, nullptr);
        SpellEffectStarter::setItemToItemAt(nullptr);
        registryManager = nullptr;
        resetNpcTable();
        current = nullptr;
    }

    FakeUsecodeWorld world;
    MagicManager magic;
    RegistryManager registry;
    BenchWearer wearer;
    Element model;
    Item* avatar = nullptr;
};

void BM_ReagentSpotSearch(benchmark::State& state)
{
    SpellsBenchWorld w;
    int n = 0;
    for (auto _ : state) {
        // Walks a 64 by 64 grid of start points so that searches meet different slopes and ledges.
        // For n = 65 the avatar stands at x = 4096 + 37 and y = 4096 + 29; after 4096 searches the
        // points repeat.
        w.world.state(w.avatar).position = {4096 + (n % 64) * 37, 4096 + (n / 64 % 64) * 29, 0};
        ++n;
        benchmark::DoNotOptimize(SpellCreateReagents::findReagentSpot(SpellCreateReagents::SearchStep, w.avatar));
    }
}
BENCHMARK(BM_ReagentSpotSearch)->Unit(benchmark::kMicrosecond);

void BM_InfernalArmourFadeStep(benchmark::State& state)
{
    SpellsBenchWorld w;
    // The step is 0 while the cast and three process runs bring up the fade, and becomes 1 just
    // before the timed loop, so the setup does not use up fade time.
    w.world.step = 0;
    Spell* armour = w.magic.castSpell(w.avatar, SpellInfernalArmor::SpellNumber, w.avatar, Spell::InstantCast, -1, 0);
    for (int i = 0; i < 3; ++i)
        runProcesses();
    const int pid = armour ? static_cast<SpellInfernalArmor*>(armour)->getFadeProcessPid() : -1;
    // The cast gives null both for a missing process and for one of another class, so the
    // benchmark reports an error rather than timing the wrong thing.
    auto* fade = dynamic_cast<FadeArmorProcess*>(getProcess(pid));
    if (!fade) {
        state.SkipWithError("no fade process");
        return;
    }
    w.world.step = 1;
    for (auto _ : state) {
        // Mid-fade: every bone that has begun is stepped.
        fade->run();
        state.PauseTiming();
        // Once 2000 ms have elapsed, the alphas go back to 0 after each step, outside the timing,
        // so later steps do not start from what earlier ones left behind.
        if (fade->getElapsedMs() > 2000.0f)
            for (auto& [bone, alpha] : w.wearer.alphas)
                alpha = 0;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InfernalArmourFadeStep)->Unit(benchmark::kMicrosecond);

void BM_FrameWithTwelveSpells(benchmark::State& state)
{
    SpellsBenchWorld w;
    w.world.step = 16;
    Item* npc = w.world.add(30, {4300, 4096, 0});
    // The high hit points keep the target of spells 6 and 10 alive through many rounds of casting.
    npcTable[30].hitPoints = npcTable[30].maxHitPoints = 30000;
    auto castAll = [&] {
        // Eleven different spells, with 7 cast twice and 14 left out.
        const int spells[] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 7};
        int made = 0;
        for (int spell : spells) {
            // Spells 9, 13 and 15 each get a fresh item, spaced by the number of casts that have
            // succeeded so far. If the first four succeed, spell 9 aims at x = 4400 + 800 = 5200.
            Item* target = spell == 9 || spell == 13 || spell == 15 ? w.world.add(1782, {4400 + 200 * made, 4400, 0})
                           : spell == 6 || spell == 10                ? npc
                                                                      : w.avatar;
            if (w.magic.castSpell(w.avatar, spell, target, Spell::InstantCast, -1, 0))
                ++made;
        }
        return made;
    };
    int running = castAll();
    for (auto _ : state) {
        runProcesses();
        state.PauseTiming();
        npcTable[0].mana = 30000;
        // Spells end by themselves as frames pass. When fewer than 8 are left, the rest are ended,
        // one process run lets them wind up, and the full set is cast again, all outside the
        // timing.
        if (w.magic.activeSpells().size() < 8) {
            w.magic.endAllSpells();
            runProcesses();
            running = castAll();
        }
        state.ResumeTiming();
    }
    // Reports how many casts succeeded in the latest round, which shows whether the frame time
    // covers the full load.
    state.counters["cast"] = running;
}
BENCHMARK(BM_FrameWithTwelveSpells)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
