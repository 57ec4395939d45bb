// Spells 17 to 28 on the usecode test world: the Ethereal Sight scan of a 2048 x 2048 square
// holding 5000 items (over the test world's list of every item, and over a real map item store
// searched by map cell as the game searches it), a ring watcher's frame with 32 targets and 64
// burnables, and a frame with twelve of the spells running (effects stand as plain items, as the
// spell tests have them).

#include "FakeUsecodeWorld.h"

#include "bench/BenchItemYard.h"

#include "core/ProcessTable.h"
#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/FireRingWatcher.h"
#include "magic/spells/SpellEtherealSight.h"
#include "magic/spells/SpellManaBreath.h"
#include "magic/spells/SpellRegistry.h"
#include "motion/supports/MovingSupport.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "shell/GameUsecodeWorld.h"
#include "world/ItemHandleTable.h"
#include "world/Item.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

FakeUsecodeWorld* current = nullptr;
std::vector<Item*> ringTargets;

Item* effectItem(Item* from)
{
    return Item::isLive(from) ? current->add(4239, current->position(from)) : nullptr;
}
Item* toItem(int, int, Item* from, Item*, const int[4]) { return effectItem(from); }
Item* atItem(int, int, Item* at, const int[4]) { return effectItem(at); }
Item* toPoint(int, int, Item*, const Vector3& to, const int[4]) { return current->add(4239, WorldPoint(to)); }
Vector3 noVelocity(Item*) { return Vector3(); }

constexpr int BurnableType = 4500;

// Every type its own base, but the burnable one.
std::vector<int> baseTypes()
{
    std::vector<int> types(6000);
    for (std::size_t n = 0; n < types.size(); ++n)
        types[n] = static_cast<int>(n);
    types[BurnableType] = FireRingWatcher::BurnableBaseType;
    return types;
}

struct BenchWorld {
    BenchWorld() : world(baseTypes())
    {
        current = &world;
        initProcessTable();
        resetNpcTable();
        registerSpellClasses();
        SpellEffectStarter::set(toItem, atItem);
        SpellEffectStarter::setPointAndVelocity(toPoint, noVelocity);
        SpellManaBreath::setSwimTest([] { return true; });
        FireRingWatcher::setTargetCollector([](Item*, Item** out, int capacity) {
            int n = 0;
            for (Item* t : ringTargets)
                if (n < capacity)
                    out[n++] = t;
            return n;
        });
        avatar = world.add(0, {4096, 4096, 0});
        world.avatarItem = avatar;
        npcTable[0].mana = npcTable[0].maxMana = 30000;
        npcTable[0].hitPoints = npcTable[0].maxHitPoints = 100;
    }
    // Ends what the game's end ends: the processes, and the supports the levitation made.
    ~BenchWorld()
    {
        killAllProcesses();
        initProcessTable();
        MovingSupport::destroyAll();
        SpellEffectStarter::set(nullptr, nullptr);
        SpellEffectStarter::setPointAndVelocity(nullptr, nullptr);
        SpellManaBreath::setSwimTest(nullptr);
        FireRingWatcher::setTargetCollector(nullptr);
        resetNpcTable();
        ringTargets.clear();
        current = nullptr;
    }

    FakeUsecodeWorld world;
    MagicManager magic;
    Item* avatar = nullptr;
};

void BM_EtherealSightScan(benchmark::State& state)
{
    BenchWorld w;
    // 5000 items over the square, one in fifty hidden and fully transparent.
    for (int i = 0; i < 5000; ++i) {
        Item* item = w.world.add(3000 + i % 7, {3072 + (i * 37) % 2048, 3072 + (i * 91) % 2048, 0},
                                 i % 50 == 0 ? Item::flagHidden : Item::flagShown);
        if (i % 50 == 0)
            w.world.setProperty(item, 32, 255);
    }
    w.world.step = 16;
    Spell* sight = w.magic.castSpell(w.avatar, SpellEtherealSight::SpellNumber, w.avatar, Spell::InstantCast, -1, 0);
    if (!sight) {
        state.SkipWithError("no sight");
        return;
    }
    runProcesses();
    w.world.step = 0;
    for (auto _ : state)
        sight->run(); // the reveals already run: the scan tests every item and starts none
}
BENCHMARK(BM_EtherealSightScan)->Unit(benchmark::kMicrosecond);

// The test world with its items in a real map item store: positions and properties are the
// store's, and the square search walks the store's sub-cells as the game's does.
class StoreWorld : public FakeUsecodeWorld {
public:
    explicit StoreWorld(BenchItemYard& yard) : yard(yard), store(*yard.map->itemStore())
    {
        // The fake installed itself as the item store; handles go to the map's store.
        ItemHandleTable::setCurrentStore(&store);
    }
    WorldPoint position(const Item* item) const override { return item->getWorldPosition(); }
    std::int32_t getProperty(const Item* item, int id) const override { return store.getProperty(item, id); }
    void collectInSquare(const Vector3& centre, float halfSize, std::vector<Item*>& out, std::size_t max) override
    {
        GameUsecodeWorld::collectSquare(store, centre.x, centre.y, halfSize, out, max);
    }

    BenchItemYard& yard;
    MapItemStore& store;
};

StoreWorld* storeWorld = nullptr;

Item* storeEffect(Item* from)
{
    const WorldPoint at = from->getWorldPosition();
    return storeWorld->yard.item(4239, at.x, at.y);
}

void BM_EtherealSightScanByCell(benchmark::State& state)
{
    BenchItemYard yard("sight-bench");
    StoreWorld world(yard);
    storeWorld = &world;
    initProcessTable();
    resetNpcTable();
    registerSpellClasses();
    SpellEffectStarter::set([](int, int, Item* from, Item*, const int[4]) { return storeEffect(from); },
                            [](int, int, Item* at, const int[4]) { return storeEffect(at); });
    npcTable[0].mana = npcTable[0].maxMana = 30000;
    npcTable[0].hitPoints = npcTable[0].maxHitPoints = 100;
    MagicManager magic;
    Item* avatar = yard.item(0, 4096, 4096);
    world.avatarItem = avatar;
    // 5000 items over the square, one in fifty hidden and fully transparent.
    for (int i = 0; i < 5000; ++i) {
        Item* item = yard.item(3000 + i % 7, 3072 + (i * 37) % 2048, 3072 + (i * 91) % 2048);
        if (i % 50 == 0) {
            item->setFlags(item->flags() | Item::flagHidden);
            world.store.setProperty(item, 32, 255);
        }
    }
    world.step = 16;
    Spell* sight = magic.castSpell(avatar, SpellEtherealSight::SpellNumber, avatar, Spell::InstantCast, -1, 0);
    if (sight) {
        runProcesses();
        runProcesses();
        world.step = 0;
        for (auto _ : state)
            sight->run(); // the reveals already run: the scan tests every item and starts none
        state.counters["reveals"] = static_cast<double>(static_cast<SpellEtherealSight*>(sight)->revealCount());
    } else {
        state.SkipWithError("no sight");
    }
    killAllProcesses();
    initProcessTable();
    SpellEffectStarter::set(nullptr, nullptr);
    resetNpcTable();
    storeWorld = nullptr;
}
BENCHMARK(BM_EtherealSightScanByCell)->Unit(benchmark::kMicrosecond);

void BM_RingWatcherFrame(benchmark::State& state)
{
    BenchWorld w;
    Item* ring = w.world.add(4239, {4096, 4096, 0});
    w.world.setScale(ring, Vector3(1, 1, 1), true);
    Element tall;
    tall.minimum = Vector3();
    tall.maximum = Vector3(10, 10, 100);
    for (int i = 0; i < 32; ++i) {
        Item* t = w.world.add(40 + i, {4096 + 300 + i * 10, 4096, 0});
        w.world.elements[t] = &tall;
        ringTargets.push_back(t);
    }
    for (int i = 0; i < 64; ++i)
        w.world.elements[w.world.add(BurnableType, {4096 + 200 + i * 4, 4096 + 100, 0})] = &tall;
    auto* watcher = new FireRingWatcher(ring, w.avatar, 27);
    for (auto _ : state)
        watcher->run(); // all stand outside the radius: each frame tests every one
    state.counters["targets"] = watcher->getTargetCount();
    state.counters["burnables"] = watcher->getBurnableCount();
    w.world.elements.clear();
}
BENCHMARK(BM_RingWatcherFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameWithTwelveSpells(benchmark::State& state)
{
    BenchWorld w;
    w.world.step = 16;
    Item* npc = w.world.add(30, {4300, 4096, 0});
    npcTable[30].hitPoints = npcTable[30].maxHitPoints = npcTable[30].baseMaxHitPoints = 30000;
    auto castAll = [&] {
        const int spells[] = {17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 18};
        int made = 0;
        for (int spell : spells) {
            Item* target = spell == 21 ? w.world.add(1782, {4400 + 50 * made, 4400, 0})
                           : spell == 17 || spell == 20 || spell == 25 ? npc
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
        if (w.magic.activeSpells().size() < 6) {
            w.magic.endAllSpells();
            runProcesses();
            running = castAll();
        }
        state.ResumeTiming();
    }
    state.counters["cast"] = running;
}
BENCHMARK(BM_FrameWithTwelveSpells)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
