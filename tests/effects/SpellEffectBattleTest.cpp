// The graphs of spell effects 9 to 12: Crystal Barrier, Lightning Bolt, Infernal Armor and Cure.
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "effects/WorldEffects.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace spelleffectbattletest {

// Builds the graphs of four battle spells in a simulated world and checks the emitters, particles
// and forces they are made of. The fixture fills the world's name tables, starts Poof's static
// state and makes a caster; each test then calls a createSpellEffect function and either follows
// the returned emitter's spec or searches the live emitters. Those live emitters are state shared
// through Poof, so a test that builds several graphs has to call reset() between them.
const int noWords[4] = {-1, -1, -1, -1};
constexpr int RightHand = 22;
constexpr int LeftHand = 21;
constexpr int Torso = 2;
constexpr int Root = 1;

class SpellEffectBattleTest : public testing::Test {
protected:
    SpellEffectBattleTest()
    {
        // The numbers are what the tests search by: 621 with category 52 finds the barrier's hum,
        // 622 with 61 the bolt's flash, and 623 is the sound expected on the cure's tint.
        world.templates = {{"Spell 2E Crystal Barrier", 621}, {"Spell 2A Lightning Bolt", 622}, {"Spell 2W Cure", 623}};
        world.categories = {{"Spell FX 1", 41}, {"Spell Pitch 2", 52}, {"Spell Strike 1", 61}};
        world.registry = {{"LEFT_HAND", LeftHand}, {"RIGHT_HAND", RightHand}, {"TORSO", Torso}, {"ROOT", Root}};
        Poof::initStatics();
        caster = world.makeCaster();
    }
    void reset()
    {
        // Without this, withSound and hungBones could find emitters of the previous case. Items
        // and tables in world are kept, so they need no second setup.
        Poof::freeAll();
        Poof::initStatics();
    }
    // The live particle with the sound and category, or null.
    PoofEmitter* withSound(int sound, int category)
    {
        for (PoofEmitter* e : PoofTestWorld::activeEmitters())
            if (e->particle()->sound == sound && e->particle()->soundCategory == category)
                return e;
        return nullptr;
    }
    // The bone of the first SnapToSkelnode among the tick forces.
    static int snapBone(const PoofEmitterDesc& node)
    {
        // Slots of tickForces may be null, hence the check before the kind is read. The result -1
        // means that no such force exists and matches no bone the tests expect.
        for (PoofForceRef* ref : node.tickForces)
            if (ref && ref->force->kind == SnapToSkelnode)
                return ref->force->boneNumber;
        return -1;
    }

    PoofTestWorld world;
    Item* caster = nullptr;
};

TEST_F(SpellEffectBattleTest, VariantsWithoutACaseBuildNothing)
{
    // Effect 12 is left out because its variant 0 does build a graph. The count of active emitters
    // also catches a call that returns null but leaves a side emitter running; as nothing may stay
    // behind, the loop needs no reset.
    for (int effect : {9, 10, 11})
        for (int variant : {0, 4}) {
            EXPECT_EQ(createSpellEffectAtItem(effect, variant, caster, noWords), nullptr) << effect;
            EXPECT_EQ(Poof::activeCount(), 0) << effect;
        }
}

TEST_F(SpellEffectBattleTest, BarrierStandsItsTicksAndItsHumEndsTenBefore)
{
    // The first word sets the barrier's ticks: 100 gives the crystal a lifetime of 100 and the hum
    // 100 - 10 = 90.
    const int words[4] = {100, -1, -1, -1};
    PoofEmitter* crystal = createSpellEffectItemToPoint(9, 3, caster, Vector3(1200, 1000, 0), words);
    ASSERT_NE(crystal, nullptr);
    EXPECT_EQ(crystal->particle()->frameTypes[0], 4879);
    EXPECT_EQ(crystal->particle()->lifetime, 100);
    EXPECT_EQ(crystal->particle()->origin, Vector3(1200, 1000, 0));
    EXPECT_EQ(crystal->particle()->itemTag, 60005);
    PoofEmitter* hum = withSound(621, 52);
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(hum->particle()->lifetime, 90);
    EXPECT_TRUE(PoofTestWorld::hungBones().empty()) << "no flourish";
}

TEST_F(SpellEffectBattleTest, BoltHoldsAtTheCastingBoneAndFlashesMidway)
{
    Item* npc = world.makeItem(30, Vector3(1400, 1000, 0));
    world.heights[npc] = 100.0f;
    // The first word names the casting bone. With -1 the bolt falls back to the right hand, while
    // 7, which is not in the registry, is used as it stands.
    const struct {
        int bone;
        int held;
    } cases[] = {{-1, RightHand}, {7, 7}};
    for (const auto& c : cases) {
        reset();
        SCOPED_TRACE(c.bone);
        const int words[4] = {c.bone, -1, -1, -1};
        PoofEmitter* bolt = createSpellEffectItemToItem(10, 3, caster, npc, words);
        ASSERT_NE(bolt, nullptr);
        EXPECT_EQ(snapBone(*bolt->spec), c.held);
        // The flash: between the caster raised by 70 and the target raised by 0.6 of its height.
        PoofEmitter* flash = withSound(622, 61);
        ASSERT_NE(flash, nullptr);
        // Halfway between x 1000 and 1400 is 1200. The raised ends are at 70 and 0.6 x 100 = 60,
        // so the middle height is 65.
        EXPECT_EQ(flash->particle()->origin, Vector3(1200, 1000, 65));
        EXPECT_EQ(flash->particle()->shockSteps, 40);
    }
}

TEST_F(SpellEffectBattleTest, BoltCastingFlourishOnlyForTheAvatar)
{
    Item* other = world.makeItem(30, Vector3(0, 0, 0));
    // The other item gets a right hand position too, so that a missing bone can't be the reason
    // why it has no flourish.
    world.bones[{other, RightHand}] = Vector3(10, 0, 60);
    for (Item* source : {caster, other}) {
        reset();
        ASSERT_NE(createSpellEffectAtItem(10, 2, source, noWords), nullptr);
        EXPECT_EQ(PoofTestWorld::hungBones(), source == caster ? std::vector<int>{RightHand} : std::vector<int>{});
    }
}

TEST_F(SpellEffectBattleTest, CureAtAnItemAloneStartsItsRootAsAPlainCarrier)
{
    PoofEmitter* tint = createSpellEffectAtItem(12, 0, caster, noWords);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->particle()->needsSourceItem, 1);
    EXPECT_EQ(tint->particle()->sound, 623);
    ASSERT_NE(tint->spec->birthChild, nullptr);
    // The graph is a chain of birth children: tint, then root, then the stream. Each link is
    // asserted before it is followed, since a null one would crash the test instead of failing it.
    const PoofParticleDesc& root = *tint->spec->birthChild->particle;
    EXPECT_EQ(root.attachItem.get(), nullptr) << "no target to hang on";
    EXPECT_EQ(root.attachBone, Root);
    ASSERT_NE(tint->spec->birthChild->birthChild, nullptr);
    EXPECT_EQ(snapBone(*tint->spec->birthChild->birthChild), Torso) << "the stream follows the torso";
    std::vector<int> hands = PoofTestWorld::hungBones();
    EXPECT_EQ(hands.size(), 2u) << "the water flourish in both hands";
}

} // namespace spelleffectbattletest
