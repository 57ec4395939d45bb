// The graphs of spell effects 17 to 20: Charm, Ethereal Sight, Day and Freeze.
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

namespace spelleffectbindsighttest {

// Checks the graphs of four spells that bind, reveal, light or freeze, partly from their
// descriptions as built and partly by running the world for some ticks. The fixture registers
// names and makes a caster; tests then place a target, create the effect and read the returned
// emitter, its spec or the live emitters. Where a test loops over variants that build something,
// it frees all emitters and starts the statics again first, because they outlive a single call.
const int noWords[4] = {-1, -1, -1, -1};
constexpr int RightHand = 22;
constexpr int LeftHand = 21;
constexpr int Head = 5;

class SpellEffectBindSightTest : public testing::Test {
protected:
    SpellEffectBindSightTest()
    {
        world.templates = {{"Spell 3E Charm", 641}, {"Spell 1A Ethereal Sight", 642}, {"Spell 4F Day", 643},
                           {"Spell 4W Freeze", 644}};
        world.registry = {{"LEFT_HAND", LeftHand}, {"RIGHT_HAND", RightHand}, {"HEAD", Head}};
        Poof::initStatics();
        caster = world.makeCaster();
    }
    PoofEmitter* activeOfType(int type)
    {
        // Finds emitters the create call does not return, by their first frame type; with several
        // of one type, the first in the active list wins.
        for (PoofEmitter* e : PoofTestWorld::activeEmitters())
            if (e->particle()->frameTypes[0] == type)
                return e;
        return nullptr;
    }

    PoofTestWorld world;
    Item* caster = nullptr;
};

TEST_F(SpellEffectBindSightTest, VariantsWithoutACaseBuildNothing)
{
    const struct {
        int effect;
        std::vector<int> variants;
    } cases[] = {{18, {0, 1, 4, 6}}, {19, {0, 1, 2, 5}}};
    for (const auto& c : cases)
        for (int variant : c.variants) {
            // The caster serves as source and target, so a null result comes from the variant and
            // not from a missing item.
            EXPECT_EQ(createSpellEffectItemToItem(c.effect, variant, caster, caster, noWords), nullptr) << c.effect;
            EXPECT_EQ(Poof::activeCount(), 0) << c.effect << " " << variant;
        }
}

TEST_F(SpellEffectBindSightTest, CharmGlowHangsOnTheTargetsHeadUntilStoppedWithTheRightHandsEarthFlourish)
{
    Item* wolf = world.makeItem(40, Vector3(1100, 1000, 0));
    world.bones[{wolf, Head}] = Vector3(1100, 1000, 80);
    for (int variant : {0, 2}) {
        SCOPED_TRACE(variant);
        Poof::freeAll();
        Poof::initStatics();
        PoofEmitter* glow = createSpellEffectItemToItem(17, variant, caster, wolf, noWords);
        ASSERT_NE(glow, nullptr);
        const PoofParticleDesc& g = *glow->particle();
        EXPECT_EQ(g.lifetime, PoofParticleDesc::Forever);
        EXPECT_EQ(g.attachItem.get(), wolf);
        EXPECT_EQ(g.attachMesh, 2779);
        EXPECT_EQ(g.attachBone, Head);
        const std::vector<int> hung = PoofTestWorld::hungBones();
        // Counting each hand, instead of comparing the whole list, leaves room for other hung
        // bones, such as the head that carries the glow.
        EXPECT_EQ(std::count(hung.begin(), hung.end(), RightHand), 1);
        EXPECT_EQ(std::count(hung.begin(), hung.end(), LeftHand), 0);
    }
}

TEST_F(SpellEffectBindSightTest, SightWatchEndsOnceTheCasterIsFartherThanItsRangeAndAHundred)
{
    Item* hidden = world.makeItem(900, Vector3(1000, 1500, 0));
    // The first word becomes the effect id of the watch and the second is its range. The watch
    // holds up to 400 + 100 = 500 units: with the target at y 1500, a caster at y 1000 is just
    // inside and one at y 999 is outside.
    const int words[4] = {77, 400, -1, -1};
    for (int variant : {5, 7}) {
        SCOPED_TRACE(variant);
        Poof::freeAll();
        Poof::initStatics();
        // Variant 5 is tried from height 5. The later move keeps the same height, so that one unit
        // in y is the only change between the two checks.
        world.positions[caster] = Vector3(1000, 1000, variant == 5 ? 5 : 0);
        PoofEmitter* watch = createSpellEffectItemToItem(18, variant, caster, hidden, words);
        ASSERT_NE(watch, nullptr);
        EXPECT_EQ(watch->particle()->effectId, 77);
        world.tick(3);
        EXPECT_TRUE(watch->active) << "500 away";
        world.positions[caster] = Vector3(1000, 999, variant == 5 ? 5 : 0);
        world.tick(2);
        // Being active is not enough to fail here, because the emitter may by now be running
        // something else; it must still carry id 77. The particle is read only if the emitter is
        // active.
        EXPECT_FALSE(watch->active && watch->particle()->effectId == 77) << "501 away";
    }
}

TEST_F(SpellEffectBindSightTest, RevealOfATargetNotShownUsesTheDefaultSize)
{
    // The last argument, 0, makes this the target that is not shown. It stands 200 units away,
    // well within the range of 400, so the watch does not end for distance.
    Item* hidden = world.makeItem(900, Vector3(1000, 1200, 0), 0);
    const int words[4] = {77, 400, -1, -1};
    ASSERT_NE(createSpellEffectItemToItem(18, 5, caster, hidden, words), nullptr);
    // The outline is not the emitter returned by the call, so it is looked up by type among the
    // live ones after a tick of the watch.
    world.tick(1);
    PoofEmitter* outline = activeOfType(3739);
    ASSERT_NE(outline, nullptr);
    EXPECT_FLOAT_EQ(outline->particle()->scale.x, 150.0f);
    EXPECT_FLOAT_EQ(outline->particle()->velocity.z, 0.3f);
}

TEST_F(SpellEffectBindSightTest, DaysSunRisesBeforeTheCastersFaceAndHangsEightHundredAboveIt)
{
    world.radii[caster] = 30.0f;
    world.heights[caster] = 100.0f;
    world.yaws[caster] = 0.0f;
    PoofEmitter* anchor = createSpellEffectItemToItem(19, 3, caster, caster, noWords);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->particle()->lifetime, PoofParticleDesc::Forever);
    ASSERT_NE(anchor->spec->tickForces[0], nullptr);
    // The anchor's first tick force holds the offset of 800 above the caster, while the sun itself
    // is a separate description attached to the anchor.
    EXPECT_EQ(anchor->spec->tickForces[0]->force->paramsB, Vector3(0, 0, 800.0f));
    const PoofEmitterDesc* sun = anchor->spec->attached[0];
    ASSERT_NE(sun, nullptr);
    // The start differs from the caster's place by 40 in y, which is 10 more than the radius of
    // 30, and by 70 in z, which is 0.7 of the height of 100.
    EXPECT_EQ(sun->particle->origin, Vector3(1000, 960, 70));
    EXPECT_EQ(sun->particle->frameTypes[0], 4492);
    EXPECT_EQ(sun->particle->lightRadius, 10000);
}

TEST_F(SpellEffectBindSightTest, FreezeCentresTheIceOnTheTargetPointOfAnItemThatIsNoNpc)
{
    Item* barrel = world.makeItem(900, Vector3(1200, 1000, 0));
    PoofEmitter* ice = createSpellEffectItemToItem(20, 0, caster, barrel, noWords);
    ASSERT_NE(ice, nullptr);
    const PoofParticleDesc& p = *ice->particle();
    // The barrel's own position comes back unchanged, with no height added.
    EXPECT_EQ(p.origin, Vector3(1200, 1000, 0));
    EXPECT_EQ(p.lifetime, 80);
    EXPECT_EQ(p.itemTag, 60002);
    EXPECT_EQ(p.frameTypes[0], 4267);
}

} // namespace spelleffectbindsighttest
