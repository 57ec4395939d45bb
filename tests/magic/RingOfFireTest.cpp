// Ring of Fire and its watcher: the cast hands the ring to a watcher that burns each target and
// burnable item once by height band and radius, widens with the ring's x scale, collects again
// after a load and ends with the ring; and their records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "magic/spells/FireRingWatcher.h"
#include "magic/spells/SpellRingOfFire.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Kept at namespace scope so that the collector, which captures nothing, can read it. It outlives
// a single test, so the constructor clears it.
std::vector<Item*> collected;

class RingOfFireTest : public SpellClassWorld {
protected:
    RingOfFireTest()
    {
        collected.clear();
        // Takes the place of the real target search and hands out the test's list whatever ring is
        // asked about, stopping at the capacity so the caller's array is not overrun.
        FireRingWatcher::setTargetCollector([](Item*, Item** out, int capacity) {
            int n = 0;
            for (Item* item : collected)
                if (n < capacity)
                    out[n++] = item;
            return n;
        });
        ring = world.add(EffectType, {1000, 1000, 100});
        // A scale of 2 gives 128, so the radius is 64 for each unit of x scale, and the later
        // scale of 4 gives 256.
        world.setScale(ring, Vector3(2, 1, 1), true); // radius 128
    }
    ~RingOfFireTest() override
    {
        // The watchers go first, while the ring and the elements still exist. The element map is
        // emptied next, because it points into owned, which is destroyed before the base class's
        // world.
        killAllProcesses();
        world.elements.clear();
        FireRingWatcher::setTargetCollector(nullptr);
    }
    // An item at the offset from the ring's centre whose element is height tall.
    Item* standing(Item* item, float height)
    {
        auto element = std::make_unique<Element>();
        element->minimum = Vector3();
        // The box and the cylinder get the same height here, so a test that needs them to differ
        // has to change one afterwards.
        element->maximum = Vector3(10, 10, height);
        element->cylinderHeight = height;
        world.elements[item] = element.get();
        // The world's map holds a bare pointer, and owned is what keeps the element alive until
        // the fixture ends.
        owned.push_back(std::move(element));
        return item;
    }
    Item* ring = nullptr;
    std::vector<std::unique_ptr<Element>> owned;
};

} // namespace

TEST_F(RingOfFireTest, TheCastStartsTheRingHandsItToAWatcherAndEnds)
{
    Spell* spell = magic.castSpell(avatar, SpellRingOfFire::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    runProcesses();
    runProcesses();
    EXPECT_EQ(effects, (std::vector<std::string>{"27 2 0 none", "27 3 0 none"}));
    EXPECT_EQ(callbacks.size(), 1u);
    // The spell is finished while the ring burns on; from here the watcher alone looks after it.
    EXPECT_EQ(getProcess(pid), nullptr);
    int watchers = 0;
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        watchers += std::string(p->getName()) == "FireRingWatcher" ? 1 : 0;
    EXPECT_EQ(watchers, 1);
}

TEST_F(RingOfFireTest, TheWatcherBurnsEachTargetAndBurnableOnceByHeightBandAndRadius)
{
    // The ring is at height 100 and its band starts 45 lower, at 55. The last target stands at 20
    // and is 50 tall, so its top at 70 reaches the band although its feet are below it.
    const struct {
        const char* name;
        int dx, z;
        float height;
        bool burnt;
    } targetCases[] = {
        {"inside", 100, 100, 50, true},
        {"beyond the radius", 150, 100, 50, false},
        {"on a ledge above", 50, 200, 50, false},
        {"below, reaching into the band", 50, 20, 50, true},
    };
    std::vector<Item*> targets;
    // Each target gets a type of its own because the type is also its index in the NPC table,
    // where the blows are counted.
    int type = 40;
    for (const auto& c : targetCases) {
        Item* t = standing(world.add(type, {1000 + c.dx, 1000, static_cast<std::int16_t>(c.z)}), c.height);
        npcTable[type].hitPoints = 50;
        collected.push_back(t);
        targets.push_back(t);
        ++type;
    }
    // The kept column tells whether the watcher goes on tracking the item. One beyond the radius
    // is kept, since the ring may widen to it; one outside the band or not shown is dropped.
    const struct {
        const char* name;
        int dx, z;
        bool shown;
        bool burnt;
        bool kept;
    } burnableCases[] = {
        {"inside", 60, 100, true, true, false},
        {"beyond the radius", 200, 100, true, false, true},
        {"outside the band", 60, 400, true, false, false},
        {"not shown", 60, 100, false, false, false},
    };
    for (const auto& c : burnableCases) {
        Item* b = standing(itemBasedOn(FireRingWatcher::BurnableBaseType, {1000 + c.dx, 1000, static_cast<std::int16_t>(c.z)}), 20);
        if (!c.shown)
            b->setFlags(b->flags() & ~Item::flagShown);
    }

    auto* watcher = new FireRingWatcher(ring, avatar, SpellRingOfFire::SpellNumber);
    const int pid = watcher->getPid();
    EXPECT_EQ(watcher->getTargetCount(), 4);
    EXPECT_EQ(watcher->getBurnableCount(), 4);
    // The extra runs show that a target already burnt is not burnt again while it stays inside the
    // ring.
    for (int i = 0; i < 3; ++i)
        runProcesses();
    ASSERT_NE(getProcess(pid), nullptr);
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(npcTable[targets[i]->type()].blows(), targetCases[i].burnt ? 1 : 0) << targetCases[i].name;
    EXPECT_EQ(damage.size(), 1u) << "only the burnable inside";
    // Of four targets the two burnt ones leave the list. Of four burnables one is burnt and two
    // are dropped, which leaves the one beyond the radius.
    EXPECT_EQ(watcher->getTargetCount(), 2);
    EXPECT_EQ(watcher->getBurnableCount(), 1);
    EXPECT_EQ(npcTable[targets[0]->type()].lastBlow().damageBits, FireRingWatcher::FireBits);

    // The ring widens with its x scale only.
    world.setScale(ring, Vector3(4, 1, 1), true);
    runProcesses();
    // With the radius at 256, the target 150 away and the burnable 200 away both come inside.
    EXPECT_EQ(npcTable[targets[1]->type()].blows(), 1);
    EXPECT_EQ(npcTable[targets[2]->type()].blows(), 0) << "still on its ledge";
    EXPECT_EQ(damage.size(), 2u);

    // A loaded watcher collects again on its first step.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_EQ(watcher->save(file.get()), 1);
    std::rewind(file.get());
    auto* loaded = new FireRingWatcher;
    ASSERT_EQ(loaded->load(file.get()), 1);
    loaded->postLoad();
    const int loadedPid = loaded->getPid();
    // The first watcher is stopped before the run, so the second blow on the first target can come
    // only from the loaded watcher, which does not remember whom the ring has burnt.
    watcher->fail();
    runProcesses();
    EXPECT_EQ(npcTable[targets[0]->type()].blows(), 2) << "burnt again by the fresh collection";

    // Both watchers follow the same ring, so its end must finish the two of them.
    world.destroy(ring);
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(getProcess(loadedPid), nullptr);
}

// A character's height is its body's (the model height), not its bounding box's.
TEST_F(RingOfFireTest, ATargetReachesIntoTheBandByItsBodyHeight)
{
    const struct {
        const char* name;
        float body, box;
        bool burnt;
    } cases[] = {
        {"a short body under tall bounds", 30, 50, false},
        {"a tall body under short bounds", 50, 30, true},
    };
    int type = 40;
    for (const auto& c : cases) {
        // 80 below the ring: the band starts 45 below it.
        Item* t = standing(world.add(type, {1050, 1000, 20}), c.box);
        // Replaces the cylinder height that standing copied from the box. With the feet at 20, a
        // body of 30 ends at 50, short of the band's start at 55, while a body of 50 reaches 70.
        world.elements[t]->cylinderHeight = c.body;
        npcTable[type].hitPoints = 50;
        collected.push_back(t);
        ++type;
    }
    new FireRingWatcher(ring, avatar, SpellRingOfFire::SpellNumber);
    for (int i = 0; i < 3; ++i)
        runProcesses();
    for (std::size_t i = 0; i < collected.size(); ++i)
        EXPECT_EQ(npcTable[collected[i]->type()].blows(), cases[i].burnt ? 1 : 0) << cases[i].name;
}

TEST_F(RingOfFireTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    Spell* spell = magic.castSpell(avatar, SpellRingOfFire::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->getProcType(), SpellRingOfFire::ProcType);
    checkSpellRecord(*spell, [] { return new SpellRingOfFire; }, 20);

    // These two watchers live on the stack, so they must not enter the process table, which would
    // go on pointing at them after the test. Registration is turned on again straight after.
    setProcessRegistrationEnabled(false);
    FireRingWatcher watcher(ring, avatar, 27);
    FireRingWatcher blank;
    setProcessRegistrationEnabled(true);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_EQ(watcher.save(file.get()), 1);
    const long size = std::ftell(file.get());
    // The position straight after saving is the record's length, and the version byte is 32 before
    // its end. With a 2 written there, load must return 0.
    std::fseek(file.get(), size - 32, SEEK_SET);
    const std::uint8_t two = 2;
    std::fwrite(&two, 1, 1, file.get());
    std::rewind(file.get());
    EXPECT_EQ(blank.load(file.get()), 0);
}
