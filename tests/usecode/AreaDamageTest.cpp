/*
 * Checks how damage, explosions and impulses spread from a point over the items and NPCs around
 * it. Items answer through a recording damage handler that appends to hits, NPCs through the blows
 * kept in their records, and pushes show up as launches and velocities in the fake world. Two
 * tests scatter items at random from a fixed seed and compare each one with a distance worked out
 * in the test itself; the others place a few items at chosen distances. The hit list and the NPC
 * table are global, so the fixture resets both before each test.
 */
#include "FakeUsecodeWorld.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "usecode/AreaDamage.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/Type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

struct Hit {
    int arg;
    int value;
};
// Global because the handler is a plain function with no access to the fixture. The keys are item
// pointers of one test's world, so entries must not be carried into the next test.
std::map<const Item*, std::vector<Hit>> hits;

void recordDamage(UsecodeArgs* args)
{
    hits[args->item.get()].push_back({args->arg, args->value});
}

const UsecodeHandlerRow damageRows[] = {
    {600, usecodeEvent::Damage, 0, recordDamage},
    {0, 0, 0, nullptr},
};

class AreaDamageTest : public ::testing::Test {
protected:
    // All 700 entries hold 600, which lets the single handler row for 600 receive the damage of
    // items of types such as 601 to 607.
    AreaDamageTest() : world(std::vector<int>(700, 600))
    {
        Type::get(600)->baseType = 600;
        const std::span<const UsecodeHandlerRow> tables[] = {damageRows};
        shared = buildUsecodeTablesFrom(tables);
        hits.clear();
        // Blow counts left by another test would break the exact counts below. The 1000 hit points
        // are well above the largest blow dealt here, 300.
        resetNpcTable();
        for (int n = 0; n < NPCRecord::tableSize; ++n)
            getNpcRecord(n)->hitPoints = 1000;
    }
    ~AreaDamageTest() override { resetNpcTable(); }

    FakeUsecodeWorld world;
    std::vector<UsecodeHandler> shared;
};

TEST_F(AreaDamageTest, DamageReachesExactlyTheItemsAndNpcsInTheSphere)
{
    seedRandom(7);
    const Vector3 centre(2000, 2000, 50);
    std::vector<Item*> items;
    for (int n = 0; n < 200; ++n) {
        // Every fourth item is an NPC with a type of its own: n = 0 gives 1, n = 196 gives 50. No
        // two share a record, so blows() can be compared with exactly 0 or 1. The rest get types
        // 601 to 607.
        const int type = n % 4 == 0 ? 1 + n / 4 : 601 + n % 7;
        items.push_back(world.add(type, {randomBetween(1500, 2500), randomBetween(1500, 2500),
                                         static_cast<std::int16_t>(randomBetween(0, 300))}));
    }
    EXPECT_TRUE(applyAreaDamage(300, 300, centre, 4, ItemHandle(), 3));

    int reached = 0;
    for (Item* item : items) {
        const bool inside = (Vector3::fromPosition(world.position(item)) - centre).length() <= 300.0f;
        reached += inside;
        if (item->type() < 512) {
            const NPCRecord* npc = getNpcRecord(item->type());
            ASSERT_EQ(npc->blows(), inside ? 1 : 0) << item->type();
            if (inside) {
                EXPECT_EQ(npc->lastBlow().amount, 300);
                EXPECT_EQ(npc->lastBlow().kind, 6);
                // With an empty source handle there is no attacker to name, which is stored as -1.
                EXPECT_EQ(npc->lastBlow().attacker, -1);
                EXPECT_EQ(npc->lastBlow().source, centre);
            }
        } else {
            ASSERT_EQ(hits[item].size(), inside ? 1u : 0u);
            if (inside) {
                // The NPC above takes the full 300, whereas the item's handler gets 255. The value
                // is the 4 passed to applyAreaDamage().
                EXPECT_EQ(hits[item][0].arg, 255);
                EXPECT_EQ(hits[item][0].value, 4);
            }
        }
    }
    // Makes sure that the random layout really put items inside the sphere.
    EXPECT_GT(reached, 10);
}

TEST_F(AreaDamageTest, FlagsChooseItemsOrNpcsAndAnNpcSparesItsOwnKind)
{
    Item* troll = world.add(40, {0, 0, 0});
    Item* trollTwin = world.add(40, {10, 0, 0});
    Item* guard = world.add(41, {0, 10, 0});
    Item* barrel = world.add(601, {5, 5, 0});
    // The last argument selects the targets: 1 for items, 2 for NPCs, 3 for both.
    EXPECT_TRUE(applyAreaDamage(100, 20, Vector3::zero, 1, ItemHandle(troll), 1));
    EXPECT_EQ(getNpcRecord(41)->blows(), 0);
    EXPECT_EQ(hits[barrel].size(), 1u);

    EXPECT_TRUE(applyAreaDamage(100, 20, Vector3::zero, 1, ItemHandle(trollTwin), 2));
    // Both trolls have type 40 and so share one record. The source's whole type is spared,
    // including the other troll inside the sphere.
    EXPECT_EQ(getNpcRecord(40)->blows(), 0);
    EXPECT_EQ(getNpcRecord(41)->blows(), 1);
    EXPECT_EQ(getNpcRecord(41)->lastBlow().attacker, 40);
    EXPECT_EQ(hits[barrel].size(), 1u);

    // A barrel is no NPC, so the blow names no attacker and type 40 is no longer spared.
    EXPECT_TRUE(applyAreaDamage(100, 20, Vector3::zero, 1, ItemHandle(barrel), 2));
    EXPECT_EQ(getNpcRecord(40)->lastBlow().attacker, -1);
    (void)guard;
    // The result is false when nothing lies within the sphere.
    EXPECT_FALSE(applyAreaDamage(100, 20, Vector3(5000, 0, 0), 1, ItemHandle(), 3));
}

TEST_F(AreaDamageTest, ExplosionGradesHeatAndBlastAndLaunchesOnlyMovableItemsOffCentre)
{
    Item* atCentre = world.add(601, {1000, 1000, 0});
    Item* near = world.add(601, {1100, 1000, 0});
    Item* anvil = world.add(601, {1000, 1100, 0});
    world.state(anvil).weight = 0.0f;
    Item* far = world.add(601, {1400, 1000, 0});
    Item* outside = world.add(601, {1500, 1000, 0});
    world.state(near).weight = 2.0f;

    // Strength 200 reaches 480. Heat (value 1) covers that whole distance and blast (value 2) the
    // inner three quarters, 360; an item within both receives heat first.
    applyExplosion(1, {1000, 1000, 0}, 200.0f);

    ASSERT_EQ(hits[atCentre].size(), 2u);
    EXPECT_EQ(hits[atCentre][0].arg, 201);
    EXPECT_EQ(hits[atCentre][0].value, 1);
    EXPECT_EQ(hits[atCentre][1].arg, 255);
    EXPECT_EQ(hits[atCentre][1].value, 2);
    // At distance 0 there is no direction to throw the item in, so it takes damage but stays put.
    EXPECT_EQ(world.state(atCentre).launches, 0);

    ASSERT_EQ(hits[near].size(), 2u);
    EXPECT_EQ(hits[near][0].arg, 159); // (1 - 100 / 480) x 200 + 1
    EXPECT_EQ(world.state(near).launches, 1);
    // The push grows with the distance left to the reach, 480 - 100 = 380, and is divided by the
    // weight of 2: 190000 along x and twice that upward.
    const Vector3 expected = Vector3(1, 0, 2) * (1000.0f * 380.0f / 2.0f);
    EXPECT_NEAR(world.state(near).linear.x, expected.x, 1.0f);
    EXPECT_NEAR(world.state(near).linear.z, expected.z, 1.0f);

    EXPECT_EQ(hits[anvil].size(), 2u);
    EXPECT_EQ(world.state(anvil).launches, 0); // weight 0: immovable, no division

    ASSERT_EQ(hits[far].size(), 1u); // 400 is past 0.75 x 480: heat only
    EXPECT_EQ(hits[far][0].arg, 34);
    EXPECT_TRUE(hits[outside].empty());
}

TEST_F(AreaDamageTest, ExplosionReachesExactlyTheItemsInItsReach)
{
    seedRandom(9);
    std::vector<Item*> items;
    for (int n = 0; n < 300; ++n)
        items.push_back(world.add(601 + n % 5, {randomBetween(0, 1200), randomBetween(0, 1200),
                                                static_cast<std::int16_t>(randomBetween(0, 200))}));
    const WorldPoint centre(600, 600, 100);
    const float strength = 90.0f; // reach 360
    applyExplosion(1, centre, strength);
    int blasted = 0;
    for (Item* item : items) {
        const float dist = (Vector3::fromPosition(world.position(item)) - Vector3::fromPosition(centre)).length();
        std::vector<Hit> expected;
        // Heat stops short of the reach itself, while the blast below includes its own edge.
        if (dist < 360.0f)
            expected.push_back({static_cast<int>(std::trunc((1.0 - dist / 360.0) * strength + 1.0)), 1});
        // Even at the edge the product is 90 x 90 x 3 = 24300, so the cap makes the blast 255 for
        // every item it hits.
        if (dist <= 270.0f)
            expected.push_back({std::min(255, static_cast<int>(std::trunc(strength * (360.0 - dist) * 3.0))), 2});
        blasted += dist <= 270.0f;
        const std::vector<Hit>& got = hits[item];
        ASSERT_EQ(got.size(), expected.size()) << dist;
        for (std::size_t k = 0; k < got.size(); ++k) {
            // Both sides cut off fractions, so a tiny rounding difference near a whole number can
            // shift the result by one.
            EXPECT_NEAR(got[k].arg, expected[k].arg, 1) << dist;
            EXPECT_EQ(got[k].value, expected[k].value);
        }
        EXPECT_EQ(world.state(item).launches, dist <= 270.0f && dist > 0.0f ? 1 : 0);
    }
    EXPECT_GT(blasted, 10);
}

TEST_F(AreaDamageTest, ExplosionRingGrowsToThreeQuartersOfTheReach)
{
    Item* inner = world.add(601, {0, 0, 0});
    Item* edge = world.add(601, {350, 0, 0});
    Item* beyond = world.add(601, {400, 0, 0});
    // The ring grows with the frame length: 16 ms gives steps of 3.2. No frames are run here,
    // because the whole ring is over when applyExplosion() returns.
    world.step = 16;
    applyExplosion(0x40, {0, 0, 0}, 200.0f);
    const auto ringHits = [](const Item* item) {
        int n = 0;
        for (const Hit& hit : hits[item])
            n += hit.value == 0x40 && hit.arg == 0;
        return n;
    };
    // Counting back from 360 in steps of 3.2 gives 113 radii, the smallest being 1.6.
    EXPECT_EQ(ringHits(inner), 113); // s grows by 3.2 up to 360
    EXPECT_EQ(ringHits(edge), 4); // 350.4, 353.6, 356.8, 360
    EXPECT_EQ(ringHits(beyond), 0);
}

TEST_F(AreaDamageTest, ImpulsePushesSolidItemsAwayAndStopsOneAtTheCentre)
{
    seedRandom(3);
    Item* centred = world.add(601, {0, 0, 0}, 0x12);
    world.state(centred).linear = Vector3(5, 5, 5);
    Item* pushed = world.add(601, {100, 0, 0}, 0x12);
    // Differs from the pushed item in lacking bit 0x2, so the impulse must pass it by.
    Item* loose = world.add(601, {0, 100, 0}, 0x10);
    applyAreaImpulse(200, true, Vector3::zero, 50.0f);
    EXPECT_EQ(world.state(centred).linear, Vector3::zero);
    const Vector3 v = world.state(pushed).linear;
    EXPECT_GT(v.x, 0.0f);
    EXPECT_LE(v.x, 50.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    const Vector3 spin = world.state(pushed).angular;
    EXPECT_FLOAT_EQ(spin.x, 0.0f);
    // Push and spin share the strength of 50: if v.x is 30, the item spins at 20, in either
    // direction, about the axis across the push.
    EXPECT_NEAR(std::fabs(spin.y), 50.0f - v.x, 1e-3f);
    EXPECT_EQ(world.state(loose).linear, Vector3::zero);
}

} // namespace
