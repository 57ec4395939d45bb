// The graphs of spell effects 5 to 8: Create Reagents, Telekinesis, Light and Light Heal.
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofParticleDesc.h"
#include "effects/WorldEffects.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace spelleffectlighttest {

const int noWords[4] = {-1, -1, -1, -1};
// These bone numbers are registered under the bone names in the constructor. The effects are then
// checked by number, so both places must use the same constants.
constexpr int RightHand = 22;
constexpr int LeftHand = 21;
constexpr int Torso = 2;

class SpellEffectLightTest : public testing::Test {
protected:
    SpellEffectLightTest()
    {
        world.templates = {{"Spell 1F Light", 611}, {"Spell 1W Light Heal", 612}};
        world.categories = {{"Spell FX 1", 41}, {"Spell Pitch 1", 51}, {"Spell Fizzle 1", 52}};
        world.registry = {{"LEFT_HAND", LeftHand}, {"RIGHT_HAND", RightHand}, {"TORSO", Torso}};
        Poof::initStatics();
        caster = world.makeCaster();
        // The caster gets a radius of its own because some of these effects take their size from
        // the item they act on.
        world.radii[caster] = 20.0f;
    }
    void reset()
    {
        // The random seed is left alone here, since no test in this fixture compares two builds
        // with each other.
        Poof::freeAll();
        Poof::initStatics();
    }
    std::vector<PoofEmitter*> active() { return PoofTestWorld::activeEmitters(); }
    // Finds an emitter that the create call does not return, by its first frame type. The first
    // match in table order wins, and null means none is active.
    PoofEmitter* activeOfType(int type)
    {
        for (PoofEmitter* e : active())
            if (e->particle()->frameTypes[0] == type)
                return e;
        return nullptr;
    }
    std::vector<int> handsHung() { return PoofTestWorld::hungBones(); }

    PoofTestWorld world;
    Item* caster = nullptr;
};

// The variant makes no difference for this effect. The first word becomes the frame type, and the
// reagent starts 20 below the given point: 10 - 20 = -10.
TEST_F(SpellEffectLightTest, ReagentRisesAsTheTypeOfItsFirstWordWhateverTheVariant)
{
    for (int variant : {0, 2, 9}) {
        reset();
        SCOPED_TRACE(variant);
        const int words[4] = {4326, -1, -1, -1};
        PoofEmitter* reagent = createSpellEffectItemToPoint(5, variant, caster, Vector3(1100, 1000, 10), words);
        ASSERT_NE(reagent, nullptr);
        const PoofParticleDesc& r = *reagent->particle();
        EXPECT_EQ(r.frameTypes[0], 4326);
        EXPECT_EQ(r.origin, Vector3(1100, 1000, -10)) << "just below the spot";
        EXPECT_EQ(r.lifetime, 45);
        EXPECT_EQ(handsHung().size(), 2u) << "the earth flourish in both hands";
    }
}

TEST_F(SpellEffectLightTest, TelekinesisShimmerTakesTheTargetsSizeWhileItIsShown)
{
    Item* chest = world.makeItem(3000, Vector3(1300, 1000, 0));
    world.radii[chest] = 64.0f;
    world.heights[chest] = 100.0f;
    Item* hidden = world.makeItem(3000, Vector3(1400, 1000, 0), 0);
    world.radii[hidden] = 64.0f;
    world.heights[hidden] = 100.0f;
    // Both targets have the same radius and height. For the shown chest the scale is 64 / 32 = 2
    // and the shimmer sits at half of 100. The hidden one's measures are not used: fixed values
    // give 5000 / 32 and a height of 25.
    const struct {
        Item* target;
        float scale;
        float z;
    } cases[] = {{chest, 2.0f, 50.0f}, {hidden, 5000.0f / 32.0f, 25.0f}};
    for (const auto& c : cases) {
        reset();
        PoofEmitter* shimmer = createSpellEffectItemToItem(6, 2, caster, c.target, noWords);
        ASSERT_NE(shimmer, nullptr);
        EXPECT_FLOAT_EQ(shimmer->particle()->scale.x, c.scale);
        EXPECT_FLOAT_EQ(shimmer->particle()->origin.z, c.z);
        EXPECT_EQ(handsHung(), std::vector<int>{RightHand}) << "air: the right hand only";
    }
}

TEST_F(SpellEffectLightTest, LightVariantsCastFlashAndLast)
{
    // Variant 5 has no case. The table is checked too, so that a flourish started on its own would
    // be noticed.
    EXPECT_EQ(createSpellEffectAtItem(7, 5, caster, noWords), nullptr);
    EXPECT_TRUE(active().empty());

    PoofEmitter* carrier = createSpellEffectAtItem(7, 2, caster, noWords);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->particle()->lifetime, 15);
    // The middle is half the caster's height, here 50.
    EXPECT_EQ(carrier->particle()->origin, Vector3(1000, 1000, 50)) << "at the caster's middle, not the map's origin";
    EXPECT_EQ(handsHung().size(), 2u);

    reset();
    PoofEmitter* brief = createSpellEffectAtItem(7, 3, caster, noWords);
    ASSERT_NE(brief, nullptr);
    EXPECT_EQ(brief->particle()->frameTypes[0], 4492);
    EXPECT_EQ(brief->particle()->origin, Vector3(1000, 1000, 50)) << "half the caster's height up";
    EXPECT_EQ(brief->particle()->lightRadius, 800);
    EXPECT_TRUE(handsHung().empty()) << "no flourish";

    reset();
    // The words carry the velocity in thousandths, since they are whole numbers: 1000 becomes 1
    // and -500 becomes -0.5.
    const int velocity[4] = {1000, 0, -500, -1};
    PoofEmitter* anchor = createSpellEffectItemToPoint(7, 4, caster, Vector3(1000, 1000, 200), velocity);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->particle()->lifetime, PoofParticleDesc::Forever);
    // The call returns the anchor, which has no end of its own. The light is a separate emitter
    // attached to it and has to be looked up by its type.
    PoofEmitter* lasting = activeOfType(4254);
    ASSERT_NE(lasting, nullptr) << "the attached light starts with its anchor";
    EXPECT_EQ(lasting->particle()->velocity, Vector3(1, 0, -0.5f));
    EXPECT_EQ(lasting->particle()->origin, Vector3(1000, 1000, 200));
    // The flashes belong to the light's death child, so they come when the light ends, not when it
    // starts.
    ASSERT_NE(lasting->spec->deathChild, nullptr);
    EXPECT_EQ(lasting->spec->deathChild->particle->deathCount, 20) << "twenty flashes when it dies";
}

TEST_F(SpellEffectLightTest, LightHealRiserStartsAtTheTargetsHeightOrThePoint)
{
    Item* hidden = world.makeItem(10, Vector3(1000, 1000, 0), 0);
    world.heights[hidden] = 100.0f;
    // The hidden item has a height of 100, yet its riser starts at 0, the height of its point.
    // This shows that the height counts just for a target that is shown.
    const struct {
        Item* target;
        float riserZ;
    } cases[] = {{caster, 20.0f}, {hidden, 0.0f}};
    for (const auto& c : cases) {
        reset();
        PoofEmitter* sound = createSpellEffectItemToItem(8, 0, caster, c.target, noWords);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->particle()->sound, 612);
        // The chain runs from the sound to the tint at its death, then to the torso node and the
        // riser, each born with the node before it. Each link is asserted before the next one is
        // read.
        const PoofEmitterDesc* tint = sound->spec->deathChild;
        ASSERT_NE(tint, nullptr) << "the tint follows the sound";
        EXPECT_EQ(tint->particle->needsSourceItem, 1);
        const PoofEmitterDesc* torso = tint->birthChild;
        ASSERT_NE(torso, nullptr);
        EXPECT_EQ(torso->particle->attachBone, Torso);
        ASSERT_NE(torso->birthChild, nullptr);
        EXPECT_FLOAT_EQ(torso->birthChild->particle->origin.z, c.riserZ);
    }
}

} // namespace spelleffectlighttest
