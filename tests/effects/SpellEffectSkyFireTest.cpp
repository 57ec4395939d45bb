// The graphs of spell effects 13 to 16: Meteorite, Wizard Eye, Fireball and Fog.
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofParticleDesc.h"
#include "effects/WorldEffects.h"
#include "effects/spell/SpellEffectFactory.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace spelleffectskyfiretest {

const int noWords[4] = {-1, -1, -1, -1};
// The constructor registers these numbers under the bone names, so the tests can tell by number
// which bone an emitter hangs on.
constexpr int RightHand = 22;
constexpr int LeftHand = 21;
constexpr int Torso = 2;

class SpellEffectSkyFireTest : public testing::Test {
protected:
    SpellEffectSkyFireTest()
    {
        world.templates = {{"Spell 3F Fireball", 631}, {"Spell 6E Meteorite", 632}, {"Spell 4A Wizard Eye", 633}};
        world.registry = {{"LEFT_HAND", LeftHand}, {"RIGHT_HAND", RightHand}, {"TORSO", Torso}};
        Poof::initStatics();
        // The item from makeCaster counts as the avatar, which the fireball test depends on.
        caster = world.makeCaster();
    }
    void reset()
    {
        Poof::freeAll();
        Poof::initStatics();
    }

    PoofTestWorld world;
    Item* caster = nullptr;
};

TEST_F(SpellEffectSkyFireTest, VariantsWithoutACaseBuildNothing)
{
    // Effect 14 is missing here on purpose: it builds whatever the variant is. The lists differ
    // from effect to effect, so a variant that is empty for one may build for another.
    const struct {
        int effect;
        std::vector<int> variants;
    } cases[] = {{13, {0, 1, 4, 7}}, {15, {0, 4, 5}}, {16, {0, 2, 4}}};
    for (const auto& c : cases)
        for (int variant : c.variants) {
            EXPECT_EQ(createSpellEffectItemToItem(c.effect, variant, caster, caster, noWords), nullptr) << c.effect;
            EXPECT_EQ(Poof::activeCount(), 0) << c.effect << " " << variant;
        }
}

TEST_F(SpellEffectSkyFireTest, MeteorFallsOntoItsTargetAtOneHundredFiftyATick)
{
    Item* target = world.makeItem(1782, Vector3(1000, 1000, 0));
    // The rock starts at the target point and falls toward the target item, which stands at height
    // 0. When it starts on the item there is no direction to fall in, so speed and lifetime must
    // both be 0.
    const struct {
        Vector3 from;
        float speed;
        int lifetime;
    } cases[] = {{Vector3(1000, 1000, 1500), 150.0f, 300}, {Vector3(1000, 1000, 0), 0.0f, 0}};
    for (const auto& c : cases) {
        reset();
        SCOPED_TRACE(c.from.z);
        // The block is filled by hand because the test needs a target point that differs from the
        // target item's own place.
        SpellEffectParameters block;
        block.source = ItemHandle(caster);
        block.sourcePoint = Vector3(1000, 1000, 0);
        block.target = ItemHandle(target);
        block.targetPoint = c.from; // the meteor starts in the sky
        PoofEmitter* rock = createSpellEffect(13, 3, block);
        ASSERT_NE(rock, nullptr);
        EXPECT_FLOAT_EQ(rock->particle()->velocity.length(), c.speed);
        EXPECT_EQ(rock->particle()->lifetime, c.lifetime) << "ten ticks of flight from 1500 units";
        // Zero is allowed for the case without a fall; in the other the rock must move downward.
        EXPECT_LE(rock->particle()->velocity.z, 0.0f);
    }
}

TEST_F(SpellEffectSkyFireTest, FireballFromTheAvatarIsAFlourishAndFromAnotherNpcAHandFire)
{
    Item* other = world.makeItem(30, Vector3(0, 0, 0));
    world.bones[{other, RightHand}] = Vector3(10, 0, 60);
    // Null does not mean that nothing happened here: the flourish is started on the avatar's right
    // hand, but no emitter is handed back.
    EXPECT_EQ(createSpellEffectAtItem(15, 2, caster, noWords), nullptr);
    EXPECT_EQ(PoofTestWorld::hungBones(), std::vector<int>{RightHand}) << "the fire flourish";
    reset();
    // For another character the sound node is returned, and the fire on the hand hangs below it as
    // its birth child.
    PoofEmitter* sound = createSpellEffectAtItem(15, 2, other, noWords);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->particle()->sound, 631);
    ASSERT_NE(sound->spec->birthChild, nullptr);
    EXPECT_EQ(sound->spec->birthChild->particle->attachBone, RightHand) << "the hand fire";
}

TEST_F(SpellEffectSkyFireTest, FireballFliesStraightAtAnItemAndIsPulledOntoAnNpc)
{
    // The crate is level with the casting hand and 600 away along y, so the whole speed of 60 must
    // show up in y and none in x.
    Item* crate = world.makeItem(3000, Vector3(1010, 1600, 60));
    PoofEmitter* ball = createSpellEffectItemToItem(15, 3, caster, crate, noWords);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->particle()->origin, Vector3(1010, 1000, 60)) << "from the casting hand";
    EXPECT_NEAR(ball->particle()->velocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(ball->particle()->velocity.y, 60.0f, 1e-3f);
    EXPECT_EQ(ball->spec->tickForces[0], nullptr) << "not pulled";

    reset();
    // Same place as the crate but of another type, so the pull is the result of what the target is
    // and not of where it stands.
    Item* npc = world.makeItem(30, Vector3(1010, 1600, 60));
    PoofEmitter* homing = createSpellEffectItemToItem(15, 3, caster, npc, noWords);
    ASSERT_NE(homing, nullptr);
    ASSERT_NE(homing->spec->tickForces[0], nullptr) << "pulled onto the torso";
    // The tolerance is wide, from 30 to 90, because the pulled ball need not start at exactly 60.
    EXPECT_NEAR(homing->particle()->velocity.length(), 60.0f * 1.0f, 60.0f * 0.5f);

    reset();
    // The item lies exactly on the casting hand. The ball is still built, so that its burst can
    // follow, but with no direction it gets a zero velocity instead of an invalid one.
    Item* onHand = world.makeItem(3000, Vector3(1010, 1000, 60));
    PoofEmitter* burst = createSpellEffectItemToItem(15, 3, caster, onHand, noWords);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->particle()->lifetime, 0) << "no distance: no flight";
    EXPECT_EQ(burst->particle()->velocity, Vector3());
}

TEST_F(SpellEffectSkyFireTest, WizardEyeVisionCarriesItsEffectIdWhateverTheVariant)
{
    for (int variant : {0, 3}) {
        reset();
        // The first word is the id that the vision carries.
        const int words[4] = {777, -1, -1, -1};
        PoofEmitter* opening = createSpellEffectAtItem(14, variant, caster, words);
        ASSERT_NE(opening, nullptr);
        EXPECT_EQ(opening->particle()->overlay, 5);
        bool found = false;
        // The vision is not active yet. It is the death child of a delay node of 10 ticks, so the
        // test finds that node first and reads the vision from its description.
        for (PoofEmitter* e : PoofTestWorld::activeEmitters())
            if (e->particle()->lifetime == 10 && e->spec->deathChild) {
                EXPECT_EQ(e->spec->deathChild->particle->effectId, 777);
                EXPECT_EQ(e->spec->deathChild->particle->overlay, 4);
                found = true;
            }
        // Without this check the test would pass when no delay node exists, as the expectations
        // inside the loop would not run.
        EXPECT_TRUE(found) << "the delay before the vision";
        EXPECT_TRUE(PoofTestWorld::hungBones().empty());
    }
}

} // namespace spelleffectskyfiretest
