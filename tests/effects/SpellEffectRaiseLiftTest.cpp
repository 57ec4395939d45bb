// The graphs of spell effects 21 to 24: Summon Undead, Levitate, Flame Thrower and Full Heal.
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "effects/WorldEffects.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace spelleffectraiselifttest {

const int noWords[4] = {-1, -1, -1, -1};
// The constructor registers these numbers under the bone names, and the checks on hung bones
// compare against them.
constexpr int RightHand = 22;
constexpr int LeftHand = 21;
constexpr int Root = 1;

class SpellEffectRaiseLiftTest : public testing::Test {
protected:
    SpellEffectRaiseLiftTest()
    {
        world.templates = {{"Spell 5E Summon Undead", 651}, {"Spell 5A Levitate", 652},
                           {"Spell 5F Flame Thrower", 653}, {"Spell 5W Full Heal", 654}};
        world.registry = {{"LEFT_HAND", LeftHand}, {"RIGHT_HAND", RightHand}, {"ROOT", Root}};
        Poof::initStatics();
        caster = world.makeCaster();
    }
    PoofTestWorld world;
    Item* caster = nullptr;
};

std::vector<int> keyTimes(const PoofCurve<std::uint8_t>& curve)
{
    // The curve keeps its times in a store that can be longer than the keys in use. Entries past
    // count are left out so that they do not spoil the comparison.
    return std::vector<int>(curve.times.begin(), curve.times.begin() + curve.count);
}

TEST_F(SpellEffectRaiseLiftTest, VariantsWithoutACaseBuildNothing)
{
    // Effects 22 and 24 are not in this list because they do build with variant 0, as the lift and
    // full heal tests show.
    for (int effect : {21, 23})
        for (int variant : {0, 1, 4}) {
            EXPECT_EQ(createSpellEffectItemToItem(effect, variant, caster, caster, noWords), nullptr) << effect;
            EXPECT_EQ(Poof::activeCount(), 0) << effect << " " << variant;
        }
}

TEST_F(SpellEffectRaiseLiftTest, LiftLastsItsTicksAndShortLiftsAreLengthenedToKeepTheirKeysInOrder)
{
    // The cushion fades at 0, 15, ticks - 45 and ticks - 10. These stay in order only from 60
    // ticks up: 20 would give 0, 15, -25, 10, while 60 gives 0, 15, 15, 50. A word of -1 also ends
    // at 60.
    const struct {
        int asked;
        int ticks;
    } cases[] = {{150, 150}, {20, 60}, {-1, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        Poof::freeAll();
        Poof::initStatics();
        // Each case needs its own platform, because the effect does not keep the item once the
        // lift is over.
        Item* platform = world.makeItem(5129, Vector3(1000, 1000, 0));
        const int words[4] = {c.asked, -1, -1, -1};
        PoofEmitter* lift = createSpellEffectItemToItem(22, 0, caster, platform, words);
        ASSERT_NE(lift, nullptr);
        EXPECT_EQ(lift->particle()->lifetime, c.ticks);
        EXPECT_EQ(lift->particle()->keepItem, 0) << "the platform goes with the lift";
        const PoofEmitterDesc* column = lift->spec->birthChild;
        ASSERT_NE(column, nullptr);
        // The column ends one tick before the lift that carries it.
        EXPECT_EQ(column->particle->lifetime, c.ticks - 1);
        const PoofParticleDesc& cushion = *column->birthChild->particle;
        const std::vector<int> times = keyTimes(cushion.itemTranslucencyRamp);
        EXPECT_EQ(times, (std::vector<int>{0, 15, c.ticks - 45, c.ticks - 10}));
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    }
}

TEST_F(SpellEffectRaiseLiftTest, FlameGobFliesSixtyATickFromTheHandAndBurstsWithItsDamage)
{
    world.bones[{caster, RightHand}] = Vector3(1010, 1000, 60);
    // The second word sets the lifetime and the third the damage. Without them the lifetime is
    // distance over speed, 300 / 60 = 5, and the damage is 20. The second case is also 300 away
    // but lives 25 ticks because it was told to. The last one aims at the hand itself, so it has
    // neither velocity nor flight time.
    const struct {
        Vector3 to;
        int words[4];
        int lifetime;
        float damage;
        Vector3 velocity;
    } cases[] = {
        {Vector3(1310, 1000, 60), {-1, -1, -1, -1}, 5, 20.0f, Vector3(60, 0, 0)},
        {Vector3(1010, 1000, 360), {-1, 25, 7, -1}, 25, 7.0f, Vector3(0, 0, 60)},
        {Vector3(1010, 1000, 60), {-1, -1, -1, -1}, 0, 20.0f, Vector3()},
    };
    for (const auto& c : cases) {
        Poof::freeAll();
        Poof::initStatics();
        PoofEmitter* gob = createSpellEffectItemToPoint(23, 3, caster, c.to, c.words);
        ASSERT_NE(gob, nullptr);
        const PoofParticleDesc& g = *gob->particle();
        EXPECT_EQ(g.origin, Vector3(1010, 1000, 60));
        EXPECT_EQ(g.lifetime, c.lifetime);
        EXPECT_EQ(g.velocity, c.velocity);
        const PoofEmitterDesc* burst = gob->spec->deathChild;
        ASSERT_NE(burst, nullptr);
        // Asserted first because the next lines read the force through this slot.
        ASSERT_NE(burst->birthForces[0], nullptr);
        EXPECT_FLOAT_EQ(burst->birthForces[0]->force->strength, c.damage);
        EXPECT_EQ(burst->birthForces[0]->force->damageBits, 64);
        EXPECT_EQ(PoofTestWorld::hungBones().size(), 0u) << "no flourish";
    }
}

TEST_F(SpellEffectRaiseLiftTest, FullHealDrawsItsFlashWithoutHandGlows)
{
    ASSERT_NE(createSpellEffectItemToItem(24, 0, caster, caster, noWords), nullptr);
    const std::vector<int> hung = PoofTestWorld::hungBones();
    // The two hands are counted by number instead of asking for an empty list, since the effect
    // may hang emitters on other bones.
    EXPECT_EQ(std::count(hung.begin(), hung.end(), RightHand), 0);
    EXPECT_EQ(std::count(hung.begin(), hung.end(), LeftHand), 0);
    bool flash = false;
    // The flash need not be the emitter returned, so all active ones are searched. Type and
    // lifetime are tested together, as the type alone is shared by other nodes.
    for (PoofEmitter* e : PoofTestWorld::activeEmitters())
        flash = flash || (e->particle()->frameTypes[0] == 4239 && e->particle()->lifetime == 14);
    EXPECT_TRUE(flash) << "the water flash of 14 ticks";
}

} // namespace spelleffectraiselifttest
