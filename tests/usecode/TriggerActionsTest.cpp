/*
 * Runs single trigger commands through a real TriggerSystem over the fake world and checks what
 * they leave on the items they name: rotation, scale, colour, velocity, sounds, effects and
 * spells. A case writes its scripts with startSystem, places an item whose property 62 names
 * script 1, calls triggerItem and reads the world back. Where an outcome is not visible on an
 * item, a script sets a global flag, so flags must be cleared before the call they judge. Timed
 * turns leave a process behind, which moves on only when runProcesses is called, by world.step
 * milliseconds a run.
 */
#include "TriggerFixture.h"

#include "core/ProcessTable.h"
#include "core/Quaternion.h"
#include "effects/WorldEffects.h"
#include "scene/Element.h"
#include "talk/GlobalFlags.h"
#include "usecode/ItemTurner.h"
#include "usecode/TriggerSystem.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <cmath>
#include <numbers>

namespace triggeractionstest {

constexpr float halfTurn = std::numbers::pi_v<float>;

// The flag number sits below bit 9 and the value from bit 9 up, so setFlag(2) has the operand 2 +
// 512 = 514 and flag 2 reads 1 afterwards.
TriggerCommand setFlag(int flag)
{
    return cmd(13, 0, 0, flag | 1 << 9);
}
// The landing place of a jump. Its number must equal the one the jumping command carries from bit
// 13 up.
TriggerCommand label(int n)
{
    return cmd(22, 0, 0, n);
}

// A quaternion and its negative describe the same rotation, so the components can't be compared
// one by one. For unit quaternions the dot product is 1 or -1 exactly when the rotations agree,
// hence the absolute value.
void expectSameRotation(const Quaternion& a, const Quaternion& b)
{
    const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << "(" << a.w << " " << a.x << " " << a.y << " " << a.z << ") against ("
                                             << b.w << " " << b.x << " " << b.y << " " << b.z << ")";
}

using TriggerActionsTest = TriggerFixture;

TEST_F(TriggerActionsTest, RotationsAtOnceTurnAboutTheirAxesAndReportThroughTriggersTwoAndThree)
{
    // The slab starts tipped 90 degrees about x, so that its own vertical and the world's differ
    // and a turn about the wrong one would show.
    const Quaternion start = Quaternion::fromAxisLetter('X', halfTurn / 2);
    struct Case {
        int opcode;
        int operand;
        Quaternion expected;
    };
    // Factor order tells the axes apart: product(start, z90) turns about the item's own axis,
    // product(x30, start) about the world's. The angle in degrees lies below bit 9, bit 9 (0x200)
    // makes it negative and bit 10 (0x400) replaces the old rotation instead of adding to it.
    const Quaternion z90 = Quaternion::fromAxisLetter('Z', halfTurn / 2);
    const Quaternion x30 = Quaternion::fromAxisLetter('X', -halfTurn / 6);
    const Quaternion y45 = Quaternion::fromAxisLetter('Y', halfTurn / 4);
    const Case cases[] = {
        {34, 90, Quaternion::product(start, z90)},          // the item's own vertical, on its side
        {36, 30 | 0x200, Quaternion::product(x30, start)},  // world x, negative
        {37, 45, Quaternion::product(y45, start)},          // world y
        {34, 90 | 0x400, z90},                               // absolute
    };
    for (const Case& c : cases) {
        startSystem({{1, {cmd(c.opcode, 0, otherType, c.operand)}}, {2, {setFlag(2)}}, {3, {setFlag(3)}}});
        Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
        // Trigger 2 of the slab names script 2, so flag 2 shows that the turn was reported as
        // made.
        Item* slab = itemWithScript(otherType, 5, 2, 2, {100, 0, 0});
        world.state(slab).orientation = start;
        GlobalFlags::clear();
        system->triggerItem(trigger, 0, 0);
        SCOPED_TRACE(c.opcode);
        expectSameRotation(world.orientation(slab), c.expected);
        EXPECT_EQ(GlobalFlags::get(2), 1);
        EXPECT_EQ(GlobalFlags::get(3), 0);
        // The command picks its target by type, so a slab left over from this case would be turned
        // in the next one too.
        for (Item* item : world.ofType(otherType))
            world.destroy(item);
        world.destroy(trigger);
    }

    // A solid slab that does not fit stays as it was and reports through trigger 3.
    startSystem({{1, {cmd(34, 0, otherType, 90)}}, {3, {setFlag(3)}}});
    Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
    // This slab carries script 3 as its trigger 3, the one run when a turn is refused. The refusal
    // needs both the solid flag and its own position in world.blocked.
    Item* slab = itemWithScript(otherType, 5, 3, 3, {100, 0, 0});
    slab->setFlags(slab->flags() | Item::flagSolid);
    world.blocked.push_back({100, 0, 0});
    GlobalFlags::clear();
    system->triggerItem(trigger, 0, 0);
    expectSameRotation(world.orientation(slab), Quaternion::identity);
    EXPECT_EQ(GlobalFlags::get(3), 1);
}

TEST_F(TriggerActionsTest, ScaleIsSetSteppedAndTestedPerAxis)
{
    struct Case {
        int opcode;
        int operand;
        Vector3 expected;
    };
    // The low twelve bits are hundredths; bits 12, 13 and 14 leave x, y and z alone, and bit 15
    // turns a step downward. Every case starts from 2.0: opcode 68 with 25 gives 2.0 + 0.25 =
    // 2.25, while 500 downward would give 2.0 - 5.0 = -3.0 and is held at 0.01.
    const Case cases[] = {
        {66, 150, {1.5f, 1.5f, 1.5f}},
        {66, 50 | 0x1000 | 0x4000, {2.0f, 0.5f, 2.0f}}, // x and z kept
        {66, 0x2000, {2.0f, 2.0f, 2.0f}},               // v = 0: nothing
        {68, 25 | 0x2000, {2.25f, 2.0f, 2.25f}},
        {68, 500 | 0x8000, {0.01f, 0.01f, 0.01f}},      // never below 0.01
    };
    for (const Case& c : cases) {
        startSystem({{1, {cmd(c.opcode, 0, otherType, c.operand)}}});
        Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
        Item* item = world.add(otherType, {50, 0, 0});
        world.state(item).scale = Vector3(2.0f, 2.0f, 2.0f);
        system->triggerItem(trigger, 0, 0);
        SCOPED_TRACE(c.operand);
        EXPECT_NEAR(world.scale(item).x, c.expected.x, 1e-5f);
        EXPECT_NEAR(world.scale(item).y, c.expected.y, 1e-5f);
        EXPECT_NEAR(world.scale(item).z, c.expected.z, 1e-5f);
        world.destroy(item);
        world.destroy(trigger);
    }

    // Tests 70 to 72 jump to their label when the factor is above (or with 0x1000 below) v.
    struct Test {
        int opcode;
        int operand;
        bool jumps;
    };
    // With the scale (1.5, 0.5, 2.0) set below, 70 reads x, 71 y and 72 z. So 1.5 > 1.0 jumps, 0.5
    // < 0.6 jumps with 0x1000, and 2.0 > 3.0 doesn't.
    const Test tests[] = {
        {70, 100, true}, {70, 100 | 0x1000, false}, {71, 60 | 0x1000, true}, {72, 300, false}, {72, 300 | 0x1000, true},
    };
    for (const Test& t : tests) {
        // A jump to label 1 passes over setFlag(1), so flag 1 stays 0 exactly when the test
        // jumped.
        startSystem({{1, {cmd(t.opcode, 0, otherType, t.operand | 1 << 13), setFlag(1), label(1)}}});
        Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
        Item* item = world.add(otherType, {50, 0, 0});
        world.state(item).scale = Vector3(1.5f, 0.5f, 2.0f);
        GlobalFlags::clear();
        system->triggerItem(trigger, 0, 0);
        EXPECT_EQ(GlobalFlags::get(1), t.jumps ? 0 : 1) << t.opcode << " " << t.operand;
        world.destroy(item);
        world.destroy(trigger);
    }
}

TEST_F(TriggerActionsTest, ColourIsSetAtOnceOrSteppedTowardItsTarget)
{
    // Colours are packed with five bits a channel, red lowest. 31 becomes 31/31 = 1.0, and 15
    // becomes 15/31, about 0.48.
    const int red = 31;             // (1, 0, 0)
    const int grey = 15 | 15 << 5 | 15 << 10;
    startSystem({{1, {cmd(78, 0, otherType, red)}}, {2, {cmd(78, 0, otherType, grey | 0x8000)}},
                 {3, {cmd(79, 0, otherType, grey | 0x8000), setFlag(1)}}});
    Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
    Item* lamp = world.add(otherType, {50, 0, 0});
    Item* unshown = world.add(otherType, {60, 0, 0});
    Element model;
    // Only the lamp gets a model. The other item has nothing to show a gradual change on, which is
    // the second path this test follows.
    world.elements[lamp] = &model;

    system->triggerItem(trigger, 0, 0);
    EXPECT_EQ(world.getProperty(lamp, 78), red);
    EXPECT_FLOAT_EQ(model.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(model.colour[1], 0.0f);

    // Each step moves a tenth of the way; close enough, it lands exactly and the property follows.
    world.setProperty(trigger, 62, 2);
    system->triggerItem(trigger, 0, 0);
    const float g = 15.0f / 31.0f;
    // From red, the first step takes red from 1.0 to about 0.948 and green from 0 to about 0.048.
    // The property keeps the old colour until the target is reached.
    EXPECT_NEAR(model.colour[0], 1.0f + (g - 1.0f) * 0.1f, 1e-5f);
    EXPECT_NEAR(model.colour[1], g * 0.1f, 1e-5f);
    EXPECT_EQ(world.getProperty(lamp, 78), red);
    EXPECT_EQ(world.getProperty(unshown, 78), grey); // no model: set at once

    // Writing property 62 whole puts the script id in its low half, so the same trigger item now
    // runs script 3.
    world.setProperty(trigger, 62, 3);
    GlobalFlags::clear();
    system->triggerItem(trigger, 0, 0);
    EXPECT_EQ(GlobalFlags::get(1), 0); // the lamp's colour differs: the script ended there

    world.setProperty(trigger, 62, 2);
    // Tenths alone never arrive: after these steps about 0.0008 of red would still be missing. The
    // exact comparison below therefore holds only if the colour snaps to its target.
    for (int n = 0; n < 60; ++n)
        system->triggerItem(trigger, 0, 0);
    EXPECT_FLOAT_EQ(model.colour[0], g);
    EXPECT_EQ(world.getProperty(lamp, 78), grey);
    // With the lamp gone, the remaining item of the type already has grey as its property, so the
    // colour test passes and the script goes on to its flag.
    world.destroy(lamp);
    world.setProperty(trigger, 62, 3);
    system->triggerItem(trigger, 0, 0);
    EXPECT_EQ(GlobalFlags::get(1), 1);
}

TEST_F(TriggerActionsTest, PushAppearanceSoundsAndEffects)
{
    // Script 1 has one command for each thing checked after the first run, in the order the sounds
    // are expected. In 0x113 the low part 0x13 is category 19 and 0x100 asks for the loop.
    startSystem({{1,
                  {cmd(30, 0, otherType, 7 | 0x400 | 0x100), cmd(5, 0, otherType, 321), cmd(32, 0, otherType, 12),
                   cmd(38, 0, otherType, 0x113), cmd(50, 0, otherType, 0)}},
                 {2, {cmd(30, 0, otherType, 0)}},
                 {3, {cmd(15, 0, otherType, 2 | 3 << 7 | 2 << 10 | 7 << 13 | 0x40)}},
                 {4, {cmd(15, 0, otherType, 4)}},
                 {5, {cmd(15, 0, otherType, 40)}}});
    Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
    Item* crate = world.add(otherType, {100, 0, 10}, Item::flagShown, 6);
    Item* marker = world.add(markerType, {400, 300, 90}, Item::flagShown, 7);

    system->triggerItem(trigger, 0, 0);
    // The velocity equals the level offset from the crate at (100, 0) to the marker tagged 7 at
    // (400, 300). The marker's extra height of 80 adds nothing.
    EXPECT_EQ(world.state(crate).linear, Vector3(300.0f, 300.0f, 0.0f));
    // The spin isn't a fixed number, so the test pins it to the range from 0 up to, but not
    // including, 1.
    EXPECT_GE(world.state(crate).angular.x, 0.0f);
    EXPECT_LT(world.state(crate).angular.x, 1.0f);
    EXPECT_EQ(crate->appearance(), 321);
    const std::vector<std::string> sounds = {"item 901 category 12 loop 0", "item 901 category 19 loop 1",
                                             "stop item 901"};
    EXPECT_EQ(world.sounds, sounds);

    world.setProperty(trigger, 62, 2);
    system->triggerItem(trigger, 0, 0);
    EXPECT_EQ(world.state(crate).linear, Vector3::zero);

    // Effect 3 goes toward the marker tagged one above the target; its parameters come from the table.
    world.setProperty(trigger, 62, 3);
    // The effect number is one more than the low six bits of the operand: 2 gives effect 3, 4
    // gives 5 and 40 gives 41. Bit 6 (0x40) asks for the marker; the crate has tag 6, so that is
    // the one tagged 7.
    system->triggerItem(trigger, 0, 0);
    const WorldEffectRequest& toward = lastWorldEffectRequest();
    EXPECT_EQ(toward.kind, WorldEffectRequest::ItemToItem);
    EXPECT_EQ(toward.effect, 3);
    EXPECT_EQ(toward.to, marker);
    const float parameters[5] = {4.0f, 20.0f, 500.0f, 1.0f, -1.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(toward.parameters[i], parameters[i]);

    world.setProperty(trigger, 62, 4);
    system->triggerItem(trigger, 0, 0);
    EXPECT_EQ(lastWorldEffectRequest().kind, WorldEffectRequest::AtItem);
    EXPECT_EQ(lastWorldEffectRequest().effect, 5);

    // Past the effect table: played at the target, said once.
    world.setProperty(trigger, 62, 5);
    system->triggerItem(trigger, 0, 0);
    system->triggerItem(trigger, 0, 0);
    EXPECT_EQ(lastWorldEffectRequest().kind, WorldEffectRequest::AtItem);
    EXPECT_EQ(lastWorldEffectRequest().effect, 41);
    EXPECT_EQ(logged("effect 41 has no entry"), 1);
}

TEST_F(TriggerActionsTest, SpellsAreCastAtMarkersTargetsOrEnded)
{
    // Spell numbers are in the low bits, and 0x40 ends a spell instead of casting it. For 73 the
    // target itself casts, and the tag from bit 7 up names a marker to aim at; for 89 the trigger
    // item casts at the target.
    startSystem({{1,
                  {cmd(73, 0, otherType, 12 | 9 << 7), cmd(73, 0, otherType, 5 | 3 << 7), cmd(89, 0, otherType, 7),
                   cmd(73, 0, otherType, 12 | 0x40), cmd(89, 0, otherType, 7 | 0x40)}}});
    Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
    world.add(otherType, {50, 0, 0});
    world.add(markerType, {300, 200, 0}, Item::flagShown, 9);
    system->triggerItem(trigger, 0, 0);
    // Tag 9 has a marker, so spell 12 is aimed at a new item of type 1782. No marker has tag 3, so
    // spell 5 falls back to the caster, 901.
    const std::vector<std::string> spells = {"901 12 1782 0 -1 0", "901 5 901 0 -1 0", "900 7 901 1 -1 0",
                                             "end 901 12", "end 900 7"};
    EXPECT_EQ(world.spells, spells);
    ASSERT_EQ(world.ofType(1782).size(), 1u);
    // The aiming item must stand where the marker stands. The size is asserted first because
    // indexing an empty list would be undefined.
    EXPECT_EQ(world.position(world.ofType(1782)[0]), WorldPoint(300, 200, 0));
}

// The heading of where the item's y axis points after the rotation; an unturned item faces along
// +y.
float headingOf(const Quaternion& q)
{
    return Vector3(0.0f, 1.0f, 0.0f).rotated(q).heading();
}

TEST_F(TriggerActionsTest, TimedTurnsStepToTheirEndAndReportAfterASaveAndLoad)
{
    // 90 degrees about the item's own vertical over 1000 ms; trigger 2 sets flag 2, trigger 3 flag 3.
    startSystem({{1, {cmd(34, 0, otherType, 90 | 2 << 11)}},
                 {2, {cmd(37, 0, otherType, 90 | 0x400 | 1 << 11)}},
                 {3, {setFlag(2)}},
                 {4, {setFlag(3)}}});
    Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
    Item* slab = itemWithScript(otherType, 5, 2, 3, {100, 0, 0});
    // Property 59 holds trigger 2 in its low half and trigger 3 in its high half: script 3 reports
    // success through flag 2, script 4 a blocked turn through flag 3.
    world.setProperty(slab, 59, 3 | 4 << 16);
    world.step = 100;
    system->triggerItem(trigger, 0, 0);
    ASSERT_EQ(countProcesses(-1), 1);
    runProcesses(); // the first run only starts the motion
    // Five steps of 100 ms are half of the 1000 ms, so 45 of the 90 degrees are done.
    for (int n = 0; n < 5; ++n)
        runProcesses();
    expectSameRotation(world.orientation(slab), Quaternion::fromAxisLetter('Z', halfTurn / 4));

    // Saved half-way and loaded, it finishes alike.
    auto* turner = static_cast<ItemTurner*>(firstProcess(-1));
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*turner);
    const ItemHandle keep(slab);
    killItemProcesses(slab, ItemTurner::type); // stopped early: no report
    runProcesses();
    EXPECT_EQ(GlobalFlags::get(2), 0);
    ASSERT_NE(restored<ItemTurner>(bytes), nullptr);
    // The cap keeps a turner that never ends from hanging the test; the process count below then
    // fails instead.
    for (int n = 0; n < 10 && countProcesses(-1); ++n)
        runProcesses();
    EXPECT_EQ(countProcesses(-1), 0);
    expectSameRotation(world.orientation(slab), Quaternion::fromAxisLetter('Z', halfTurn / 2));
    EXPECT_EQ(GlobalFlags::get(2), 1);

    // A row beyond the handle table, or a record cut short, is refused.
    std::vector<std::uint8_t> other = bytes;
    other.resize(bytes.size() - 4);
    EXPECT_EQ(restored<ItemTurner>(other), nullptr);
    other = bytes;
    const std::size_t row = bytes.size() - 72 + 8; // the layer is 72 bytes long
    // The fourth byte is the highest of a little-endian word, so the row becomes at least
    // 0x7F000000.
    other[row + 3] = 0x7F;
    EXPECT_EQ(restored<ItemTurner>(other), nullptr);

    // A timed absolute turn ends at the rotation itself, from wherever the item stood.
    GlobalFlags::clear();
    world.setProperty(trigger, 62, 2);
    system->triggerItem(trigger, 0, 0);
    for (int n = 0; n < 10 && countProcesses(-1); ++n)
        runProcesses();
    expectSameRotation(world.orientation(slab), Quaternion::fromAxisLetter('Y', halfTurn / 2));
    EXPECT_EQ(GlobalFlags::get(2), 1);

    // Blocked on the way: trigger 3, the item stays where the last step put it.
    GlobalFlags::clear();
    world.setProperty(trigger, 62, 1);
    slab->setFlags(slab->flags() | Item::flagSolid);
    // The slab's place is blocked before the first step, so it keeps the rotation about y from the
    // turn before.
    world.blocked.push_back({100, 0, 0});
    system->triggerItem(trigger, 0, 0);
    for (int n = 0; n < 10 && countProcesses(-1); ++n)
        runProcesses();
    EXPECT_EQ(GlobalFlags::get(2), 0);
    EXPECT_EQ(GlobalFlags::get(3), 1);
    expectSameRotation(world.orientation(slab), Quaternion::fromAxisLetter('Y', halfTurn / 2));
}

// The report runs while the turner is still running; a turn without duration, stepped by a frame
// of 0 ms, does not divide by zero.
TEST_F(TriggerActionsTest, TurnerReportsBeforeItEndsAndAZeroDurationTurnStaysFinite)
{
    // Trigger 2 turns the slab at once by 10 degrees: refused, so trigger 3 sets flag 3.
    startSystem({{1, {cmd(34, 0, otherType, 90 | 1 << 11)}}, {3, {cmd(34, 0, otherType, 10)}}, {4, {setFlag(3)}}});
    Item* trigger = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
    Item* slab = itemWithScript(otherType, 5, 2, 3, {100, 0, 0});
    // Script 3 runs when the turn completes and tries a turn of its own; script 4 runs when that
    // one is refused.
    world.setProperty(slab, 59, 3 | 4 << 16);
    world.step = 100;
    std::vector<bool> turnerRunning;
    // Called for each rotation about to be taken. It notes whether the slab has a turner at that
    // moment, then allows the first six and refuses the seventh, which is the report's own turn.
    world.fits = [&](const Item* item, const Quaternion&) {
        turnerRunning.push_back(findItemProcess(item, ItemTurner::type) != nullptr);
        return turnerRunning.size() <= 6; // five steps and the whole turn
    };
    system->triggerItem(trigger, 0, 0);
    for (int n = 0; n < 10 && countProcesses(-1); ++n)
        runProcesses();
    ASSERT_EQ(turnerRunning.size(), 7u);
    EXPECT_TRUE(turnerRunning[6]) << "the report's own turn found the turner ended";
    EXPECT_EQ(GlobalFlags::get(3), 1);
    expectSameRotation(world.orientation(slab), Quaternion::fromAxisLetter('Z', halfTurn / 2));

    // The hook refers to a local vector and the world outlives this test body, so it has to go
    // before the body returns; the next turn must not be refused either.
    world.fits = nullptr;
    world.step = 0;
    Item* plain = world.add(otherType, {5000, 0, 0}); // no scripts of its own
    // 45 degrees with a duration of 0. The first run starts the motion and the second steps it
    // with 0 ms elapsed of 0, where a plain quotient would give NaN.
    new ItemTurner(45, plain, 0);
    runProcesses();
    runProcesses();
    const Quaternion held = world.orientation(plain);
    EXPECT_TRUE(std::isfinite(held.w) && std::isfinite(held.x) && std::isfinite(held.y) && std::isfinite(held.z));
    world.step = 100;
    runProcesses();
    expectSameRotation(world.orientation(plain), Quaternion::fromAxisLetter('Z', halfTurn / 4));
}

TEST_F(TriggerActionsTest, TriggerItemTurnsTowardTheNearestTargetTheShorterWay)
{
    struct Case {
        WorldPoint nearest;
        float heading;
    };
    // The guard stands at (1000, 1000) facing +y as heading 0, and headings grow toward -x: a
    // target at +x means -90 degrees, at -x +90, and straight behind 180.
    const Case cases[] = {{{1000, 950, 0}, halfTurn}, {{1100, 1000, 0}, -halfTurn / 2}, {{900, 1000, 0}, halfTurn / 2}};
    for (const Case& c : cases) {
        startSystem({{1, {cmd(29, 0, itemType, 1 << 11)}}});
        Item* guard = itemWithScript(otherType, 1, 0, 1, {1000, 1000, 0});
        world.add(itemType, c.nearest);
        // A decoy of the same type, about 424 units away against 50 or 100 for the nearest.
        world.add(itemType, {1300, 1300, 0});
        world.step = 100;
        system->triggerItem(guard, 0, 0);
        // A second run replaces the running turner.
        system->triggerItem(guard, 0, 0);
        EXPECT_EQ(countProcesses(-1), 1);
        for (int n = 0; n < 10 && countProcesses(-1); ++n)
            runProcesses();
        // The remainder folds the difference into half a turn either way, so 180 and -180 degrees
        // count as the same heading.
        EXPECT_NEAR(std::remainder(headingOf(world.orientation(guard)) - c.heading, 2 * halfTurn), 0.0f, 1e-3f)
            << c.nearest.x << " " << c.nearest.y;
        for (Item* item : world.ofType(itemType))
            world.destroy(item);
        world.destroy(guard);
    }
}

} // namespace triggeractionstest
