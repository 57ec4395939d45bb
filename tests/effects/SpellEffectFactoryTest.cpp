/*
 * Checks how a spell effect number and variant become particle emitters, how the casting flourish
 * is sized and placed, and what the particle statistics page prints. The fixture fills a fake
 * world with names, heights and bones, and the calls under test leave their emitters in the global
 * Poof table, which the tests then read back. That table is shared state, so a test that builds
 * more than once must empty and initialise it between builds. The flourish tests fill a parameter
 * block and a context by hand, and addCastingFlourish writes its results back into the context.
 */
#include "effects/spell/SpellEffectFactory.h"

#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "effects/PoofStatistics.h"
#include "effects/WorldEffects.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace spelleffectfactorytest {

const int noWords[4] = {-1, -1, -1, -1};

class SpellEffectFactoryTest : public testing::Test {
protected:
    SpellEffectFactoryTest()
    {
        // The numbers are arbitrary but must stay distinct, because the cases below recognise a
        // name by its number: 41 to 43 tell the three sound categories apart and 501 marks the
        // earth flash's sound.
        world.categories = {{"Spell FX 1", 41}, {"Spell FX 2", 42}, {"Spell FX 3", 43}};
        world.templates = {{"Spell Summon Earth", 501}, {"Spell Summon Water", 504}};
        world.registry = {{"LEFT_HAND", 21}, {"RIGHT_HAND", 22}};
        Poof::initStatics();
        caster = world.makeItem(0, Vector3(1000, 1000, 0));
        // A height of 100 makes half (50) and a quarter (25) easy to tell apart in the expected
        // positions.
        world.heights[caster] = 100.0f;
        world.bones[{caster, 21}] = Vector3(990, 1000, 60);
        world.bones[{caster, 22}] = Vector3(1010, 1000, 60);
    }

    // The particles a flourish started, by their description's effect.
    std::vector<PoofEmitter*> started()
    {
        // Emitters come out in slot order, with empty and inactive slots skipped. The flourish
        // test relies on this order when it takes the first entry as the flash and the rest as
        // hand particles.
        std::vector<PoofEmitter*> out;
        for (int i = 0; i < Poof::TableSize; ++i)
            if (PoofEmitter* e = Poof::tableSlot(i); e && e->active)
                out.push_back(e);
        return out;
    }

    PoofTestWorld world;
    Item* caster = nullptr;
};

TEST_F(SpellEffectFactoryTest, NumbersAndVariantsWithoutACaseBuildNothing)
{
    for (int effect : {0, -1, 48, 136, 146, 1000})
        for (int variant : {0, 2, 3601}) {
            // A null result alone would not show that nothing was started, so the number of active
            // emitters is checked as well.
            EXPECT_EQ(createSpellEffectAtItem(effect, variant, caster, noWords), nullptr) << effect;
            EXPECT_EQ(Poof::activeCount(), 0) << effect;
        }
    // The casting and flight effects build only their variants 2 and 3.
    for (int effect : {1, 2, 3, 47})
        for (int variant : {0, 4, 3601}) {
            EXPECT_EQ(createSpellEffectAtItem(effect, variant, caster, noWords), nullptr) << effect;
            EXPECT_EQ(Poof::activeCount(), 0) << effect;
        }
    EXPECT_EQ(createSpellEffectItemToItem(1, 2, caster, nullptr, noWords), nullptr);
    // The request is recorded even though the missing target makes the call return null.
    EXPECT_EQ(lastWorldEffectRequest().kind, WorldEffectRequest::SpellItemToItem);
}

TEST_F(SpellEffectFactoryTest, FlourishSoundSizeShockAndHands)
{
    struct Case {
        int element, ticks, size, shock;
        bool left, right;
        std::uint8_t category;
        float scale;
        int particles;
    };
    // Ticks choose the category: 14 gives 41, 15 and 20 give 42, 21 gives 43, so both boundaries
    // are covered. The particle count is one flash plus one for each hand. Element 6 has no
    // flourish, so it starts nothing even with both hands set.
    const Case cases[] = {
        {SpellEffectContext::Earth, 14, 0, 0, false, false, 41, 1.0f, 1},
        {SpellEffectContext::Earth, 15, 1, 20, true, false, 42, 1.0f, 2},
        {SpellEffectContext::Water, 20, 8, 0, false, true, 42, 9.0f, 2},
        {SpellEffectContext::Ether, 21, 2, 0, true, true, 43, 1.5f, 3},
        {SpellEffectContext::Fire, 60, 4, 0, false, false, 43, 3.0f, 1},
        {6, 60, 4, 0, true, true, 43, 3.0f, 0},
    };
    for (const Case& c : cases) {
        // Emptying the table makes the first active slot belong to this case and not to the one
        // before.
        Poof::freeAll();
        Poof::initStatics();
        SpellEffectParameters block;
        block.source = ItemHandle(caster);
        block.sourcePoint = Vector3(1000, 1000, 0);
        SpellEffectContext context;
        context.flourishElement = static_cast<std::uint16_t>(c.element);
        context.flourishTicks = c.ticks;
        context.flourishSize = c.size;
        context.flourishShock = c.shock;
        context.flourishLeftHand = c.left;
        context.flourishRightHand = c.right;
        addCastingFlourish(context, block);
        SCOPED_TRACE(testing::Message() << "element " << c.element << " ticks " << c.ticks);
        // Category and height are compared before the particle count because they are filled in
        // for element 6 too, which draws nothing.
        EXPECT_EQ(context.flourishSoundCategory, c.category);
        EXPECT_FLOAT_EQ(context.sourceHeight, 100.0f);
        const std::vector<PoofEmitter*> particles = started();
        ASSERT_EQ(static_cast<int>(particles.size()), c.particles);
        // With no particles there is no first entry to look at below.
        if (c.particles == 0)
            continue;
        const PoofParticleDesc& flash = *particles[0]->particle();
        EXPECT_EQ(flash.lifetime, c.ticks);
        EXPECT_EQ(flash.soundCategory, c.category);
        EXPECT_EQ(flash.shockSteps, c.shock);
        EXPECT_FLOAT_EQ(flash.shockAmplitude2, c.shock > 0 ? 3.0f : 1.0f);
        const PoofParticleDesc& spray = *particles[0]->spec->trailChild->particle;
        EXPECT_FLOAT_EQ(spray.scale.x, c.scale);
        if (c.element == SpellEffectContext::Earth) {
            EXPECT_EQ(flash.sound, 501);
            EXPECT_FLOAT_EQ(flash.origin.z, 50.0f - 25.0f) << "the earth flash sits a quarter height below the centre";
            // The halving is in whole ticks, so 14 and 15 both put the second key at 7.
            EXPECT_EQ(flash.itemTranslucencyRamp.times[1], c.ticks / 2);
        }
        if (c.element == SpellEffectContext::Water) {
            EXPECT_EQ(flash.trailOnTicks, c.ticks - 4);
        }
        // Entry 0 is the flash, which stands free; the entries after it are the hand particles.
        for (std::size_t i = 1; i < particles.size(); ++i)
            EXPECT_TRUE(particles[i]->hangsOnBone());
    }
}

TEST_F(SpellEffectFactoryTest, AFlourishCentresOnTheModelRaisedByHalfItsHeight)
{
    // A character's model stands on its collision cylinder, above the item's whole-unit place.
    world.models[caster] = Vector3(1000.5f, 1001.0f, 40.0f);
    SpellEffectParameters block;
    block.source = ItemHandle(caster);
    block.sourcePoint = Vector3(1000, 1000, 0);
    SpellEffectContext context;
    context.flourishElement = SpellEffectContext::Fire;
    addCastingFlourish(context, block);
    // The height is 40 for the model plus half of 100. The block's source point has z 0, so 90
    // shows that the model's place is used instead.
    EXPECT_EQ(context.flourishCentre, Vector3(1000.5f, 1001.0f, 90.0f));
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0]->particle()->origin, Vector3(1000.5f, 1001.0f, 90.0f));
}

TEST_F(SpellEffectFactoryTest, AFlourishAwayFromTheFastAreaCentresOnTheSourcePoint)
{
    // Clearing the flags takes the caster out of the fast area. The height of 100 set in the
    // fixture is then not used and 60 stands in for it.
    caster->setFlags(0);
    SpellEffectParameters block;
    block.source = ItemHandle(caster);
    block.sourcePoint = Vector3(5, 6, 7);
    SpellEffectContext context;
    context.flourishElement = SpellEffectContext::Ether;
    addCastingFlourish(context, block);
    EXPECT_FLOAT_EQ(context.sourceHeight, 60.0f);
    EXPECT_EQ(context.flourishCentre, Vector3(5, 6, 7));
    ASSERT_EQ(started().size(), 1u);
    // The centre stays at the source point without the half-height lift, and the flash sits a
    // quarter of 60 below it: 7 - 15 = -8.
    EXPECT_FLOAT_EQ(started()[0]->particle()->origin.z, 7.0f - 15.0f);
}

TEST(PoofStatistics, LabelsOfEveryForceKind)
{
    EXPECT_STREQ(PoofStatistics::forceLabel(Gravity), "Gravity");
    EXPECT_STREQ(PoofStatistics::forceLabel(CamFilterColorRamp), "CamFilter Color Ramp");
    EXPECT_STREQ(PoofStatistics::forceLabel(CamFilterTranslucencyRamp), "CamFilter Translucency Ramp");
    EXPECT_STREQ(PoofStatistics::forceLabel(LifespanRamp), "Lifespan Ramp");
    EXPECT_STREQ(PoofStatistics::forceLabel(55), "N/A");

    PoofStatistics statistics;
    statistics.frameDone(0);
    EXPECT_EQ(statistics.screen(), nullptr) << "nothing until the page is opened";
    statistics.open(1000);
    statistics.forces[Gravity] = 4;
    statistics.frame[PoofStatistics::Particles] = 12;
    statistics.frameDone(1000);
    ASSERT_NE(statistics.screen(), nullptr);
    EXPECT_NE(statistics.screen()->rowText(0).find("Poof Statistics"), std::string::npos);
    // The row is searched for over the whole screen, so the test does not depend on where the
    // force lines start.
    bool gravity = false;
    for (int row = 0; row < MonoScreen::Rows; ++row)
        gravity = gravity || statistics.screen()->rowText(row).find("Gravity : 4.0 (4)") != std::string::npos;
    EXPECT_TRUE(gravity);
}

} // namespace spelleffectfactorytest
