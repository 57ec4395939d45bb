// Meteorite (its open-sky check, the fall and the impact one tick past the meteor's last place)
// and Fireball (its throw and explosion), and their records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "magic/Spell.h"
#include "magic/spells/SpellFireball.h"
#include "magic/spells/SpellMeteorite.h"
#include "world/Item.h"

#include <sstream>

namespace {

using MeteorFireballTest = SpellClassWorld;

// The point of an effect line "... at x y z ...".
Vector3 pointOf(const std::string& line)
{
    // The line must hold " at ". Without it find gives npos, and adding 4 wraps round to 3, so the
    // numbers would be read from the wrong part of the line.
    std::istringstream in(line.substr(line.find(" at ") + 4));
    float x = 0, y = 0, z = 0;
    in >> x >> y >> z;
    return Vector3(x, y, z);
}

} // namespace

TEST_F(MeteorFireballTest, MeteoriteNeedsOpenSkyOverItsTarget)
{
    Item* open = marker(1000, 0);
    Item* sheltered = marker(5000, 0);
    // The one roof is 300 above the second marker. The first marker is 4000 away from it in x, so
    // what is overhead is the difference between the two checks.
    world.roofs = {Vector3(5000, 0, 300)};
    EXPECT_TRUE(magic.canCastOn(SpellMeteorite::SpellNumber, avatar, open));
    EXPECT_FALSE(magic.canCastOn(SpellMeteorite::SpellNumber, avatar, sheltered));
}

TEST_F(MeteorFireballTest, MeteorFallsFromTheSkyAndBurstsOneTickPastItsLastPlace)
{
    Item* place = marker(1000, 0);
    Spell* spell = magic.castSpell(avatar, SpellMeteorite::SpellNumber, place, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    // Kept as a number because the process is gone by the end of the test, when it is looked up by
    // pid and not through the spell pointer.
    const int pid = spell->getPid();
    runProcesses();
    ASSERT_EQ(effects, std::vector<std::string>{"13 2 0 none"});
    // The sky closes after the cast: the slanted lines are all blocked and the last one is taken.
    world.roofs = {Vector3(1000, 0, 300)};
    // Destroying the created item is how these tests end an effect: on its next run the spell
    // finds the item no longer live and moves on.
    world.destroy(spell->getCreatedItem().get());
    runProcesses();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[1].rfind("13 3 0 1782 at ", 0), 0u) << effects[1];
    const Vector3 sky = pointOf(effects[1]);
    EXPECT_NEAR((sky - Vector3(1000, 0, 0)).length(), 1500.0f, 1.0f);
    // An eighth of a half turn is 22.5 degrees, and 1500 * cos(22.5) is about 1385.9, so a sky
    // point tilted by the full angle still passes.
    EXPECT_GE(sky.z, 1385.0f) << "within an eighth of a half turn of straight up";
    EXPECT_EQ(callbacks, std::vector<std::string>{"13 0 0"});

    Item* rock = spell->getCreatedItem().get();
    ASSERT_TRUE(Item::isLive(rock));
    velocities[rock] = Vector3(0, 0, -150); // as the launch read it: a later change does not count
    // The run after this move lets the spell see the rock's new place before the rock is
    // destroyed. The burst is then expected at 1010 0 100, with no trace of the -150 set above.
    world.state(rock).position = {1010, 0, 100};
    runProcesses();
    world.destroy(rock);
    // From the burst at (1010, 0, 100) the barrel is 50 off in y and 40 in z, about 64 away. The
    // second item is 200 and 150 off, which makes 250, well past 128.
    Item* barrel = itemBasedOn(3757, {1010, 50, 60});
    Item* far = itemBasedOn(3757, {1010, 200, -50});
    (void)far;
    runProcesses();
    runProcesses();
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[2], "13 5 at 1010 0 100 -1 -1 -1") << "where the meteor was plus one tick";
    ASSERT_EQ(damage.size(), 1u) << "the item within 128 only";
    // Only the start of the line is compared, the item's type and the 6; the rest is left free.
    EXPECT_EQ(damage[0].rfind(std::to_string(barrel->type()) + " 6 ", 0), 0u);
    EXPECT_EQ(getProcess(pid), nullptr);
}

TEST_F(MeteorFireballTest, MeteoriteWhoseTargetIsGoneEndsWithoutAMeteor)
{
    Item* place = marker(1000, 0);
    Spell* spell = magic.castSpell(avatar, SpellMeteorite::SpellNumber, place, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    runProcesses();
    // The effect and the target both go before the next run, so the spell first finds its target
    // gone at the moment it would launch the meteor.
    world.destroy(spell->getCreatedItem().get());
    world.destroy(place);
    runProcesses();
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(effects, std::vector<std::string>{"13 2 0 none"});
}

TEST_F(MeteorFireballTest, FireballExplodesWhereTheBallEnded)
{
    const struct {
        const char* name;
        std::uint32_t flags;
        std::vector<std::string> effects;
        // The callback calls expected while the ball is still in flight. The instant row expects
        // none by then.
        std::vector<std::string> early;
    } cases[] = {
        {"no clip: thrown at once", 0, {"15 3 0 1782"}, {"15 1 0"}},
        {"instant with high bits: parameter -1", Spell::InstantCast | 0x70000, {"15 3 0 1782"}, {}},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        effects.clear();
        callbacks.clear();
        damage.clear();
        // Rows are 10000 apart in x, so items left by the first row are out of reach of the second
        // row's explosion.
        const int x = 10000 * ++row;
        Item* place = marker(x, 0);
        Spell* spell = magic.castSpell(avatar, SpellFireball::SpellNumber, place, c.flags, -1, 16);
        ASSERT_NE(spell, nullptr);
        const int pid = spell->getPid();
        runProcesses();
        runProcesses();
        runProcesses();
        EXPECT_EQ(effects, c.effects);
        EXPECT_EQ(callbacks, c.early);
        Item* ball = spell->getCreatedItem().get();
        ASSERT_TRUE(Item::isLive(ball));
        // The spell needs a run with the ball here before it is destroyed, because the explosion
        // is placed where the ball was last seen.
        world.state(ball).position = {x + 40, 0, 0};
        runProcesses();
        world.destroy(ball);
        Item* near = itemBasedOn(3757, {x + 80, 0, 0});     // 40 from the ball
        // It is 100 off the ball in both x and y, about 141 in a straight line.
        Item* shocked = itemBasedOn(3757, {x + 140, 100, 0}); // within 200, outside the square's reach
        // At 190 off in y it would fall inside a circle of 200, yet it must not be flung, so the
        // fling has a tighter limit than the shock.
        Item* outside = world.add(3000, {x + 40, 190, 0});
        Item* scenery = world.add(3000, {x + 60, 0, 0});
        // This item is just 20 from the ball, so the compact flag is what keeps it from being
        // flung.
        scenery->setFlags(scenery->flags() | Item::flagCompact);
        runProcesses();
        EXPECT_EQ(getProcess(pid), nullptr);
        std::vector<std::string> hit = damage;
        // Three hits fall on two items: the near one is struck first with its last values left
        // open, then again by the same 6 0 2 that reaches the shocked one.
        ASSERT_EQ(hit.size(), 3u);
        EXPECT_EQ(hit[0].rfind(std::to_string(near->type()) + " 6 ", 0), 0u);
        EXPECT_EQ(hit[1], std::to_string(near->type()) + " 6 0 2");
        EXPECT_EQ(hit[2], std::to_string(shocked->type()) + " 6 0 2");
        EXPECT_EQ(world.state(near).launches, 1);
        EXPECT_EQ(world.state(shocked).launches, 1) << "100 off in y is inside the square";
        EXPECT_EQ(world.state(outside).launches, 0);
        EXPECT_EQ(world.state(scenery).launches, 0) << "only full items are flung";
        EXPECT_EQ(world.state(avatar).launches, 0);
    }
}

TEST_F(MeteorFireballTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    for (int number : {SpellMeteorite::SpellNumber, SpellFireball::SpellNumber}) {
        SCOPED_TRACE(number);
        // An animation of 987, unlike the -1 of the other casts, gives the record a value that is
        // easy to tell from a default.
        Spell* spell = magic.castSpell(avatar, number, marker(700, 0), 0, 987, 16);
        ASSERT_NE(spell, nullptr);
        spell->setStage(3);
        checkSpellRecord(
            *spell,
            [number]() -> Spell* {
                if (number == SpellMeteorite::SpellNumber)
                    return new SpellMeteorite;
                return new SpellFireball;
            },
            4 + 12 + 16);
        // Ends this spell before the loop casts the next number.
        spell->fail();
        runProcesses();
    }
}
