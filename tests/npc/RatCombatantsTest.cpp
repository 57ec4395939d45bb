// The giant and the small rat driven step by step over a fixture world with an injected tick:
// sight checks, bites, chases and the run-off; foraging, the meal's look change and end, flight;
// and their records.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "core/SaveStream.h"
#include "creatures/GiantRatCombatant.h"
#include "creatures/GiantRatMovementController.h"
#include "creatures/SmallRatCombatant.h"
#include "creatures/SmallRatMovementController.h"
#include "tests/npc/BeastWorld.h"

namespace ratcombat {

using beastworld::Foe;
using beastworld::Radius;
using beastworld::tick;

// Saves the combatant into a temporary file and answers its bytes.
std::vector<unsigned char> recordOf(const Combatant& c)
{
    // The length is taken from the file position after the save, so no record size is assumed
    // here. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value; a failed save marks the test and goes on.
    std::FILE* file = std::tmpfile();
    EXPECT_TRUE(c.save(file));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// Loads the bytes into the combatant.
bool loadFrom(Combatant& c, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::tmpfile();
    // The vector's length decides where the record ends, so a test can hand in a shortened or
    // altered record and look at the answer.
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    // Each load starts with the stream's error flag clear.
    const SaveStreamScope scope(file);
    const bool loaded = c.load(file);
    std::fclose(file);
    return loaded;
}

class GiantRatTest : public BeastWorld<GiantRatCombatant, GiantRatMovementController> {
protected:
    // At 200 units the target is beyond the 50 within which the rat bites, so unless a test sets
    // another distance, an attack begins with a chase.
    void SetUp() override
    {
        BeastWorld::SetUp();
        beast->target = Foe;
        beast->distances[Foe] = 200.0f;
    }

    // The bite or hit clip that runs ends.
    void endClip()
    {
        // With no clip running this reports nothing and just checks that the rat is free, so it
        // can be called before any case. A failed ASSERT leaves this helper, not the test that
        // called it.
        if (beast->pendingAnimations > 0)
            beast->onAnimEnd(beast->lastAnimation);
        ASSERT_EQ(beast->pendingAnimations, 0);
        ASSERT_EQ(beast->lastAnimation, -1);
    }
    // A wandering rat that sees its target takes the attack up at its next sight check, and
    // attacks in that step.
    void takeTheAttackUp()
    {
        // Sight checks lie 11 steps apart, so 12 steps are sure to meet one. The loop stops in the
        // step that changes the state, which lets the caller count the clips and approaches of
        // that single step.
        beast->setState(GiantRatCombatant::Wander);
        for (int step = 0; step < 12 && beast->state != GiantRatCombatant::Attack; ++step)
            beast->combatStep(16);
        ASSERT_EQ(beast->state, GiantRatCombatant::Attack);
    }
};

TEST_F(GiantRatTest, TheAttackIsTakenUpOnlyAtSightChecksAndDroppedAtTheNext)
{
    std::vector<int> changes;
    for (int step = 1; step <= 32; ++step) {
        const std::int32_t before = beast->state;
        beast->combatStep(16);
        if (beast->state != before)
            changes.push_back(step);
    }
    // The first check falls on step 10 and the next ones 11 steps later, on 21 and 32. The state
    // flips at each: attack, back to wandering, attack again, which is why the rat ends in Attack.
    EXPECT_EQ(changes, (std::vector<int>{10, 21, 32}));
    EXPECT_EQ(beast->state, GiantRatCombatant::Attack);
    EXPECT_GT(beast->approaches, 0) << "the attack chases a target 200 units off";

    beast->setState(GiantRatCombatant::Wander);
    beast->sees = false;
    // 30 steps in a row hold at least two sight checks, so the rat had its chances to attack and
    // sight is what kept it wandering.
    for (int step = 0; step < 30; ++step)
        beast->combatStep(16);
    EXPECT_EQ(beast->state, GiantRatCombatant::Wander) << "a rat that does not see its target never attacks";
}

TEST_F(GiantRatTest, TheCombatSystemLogsItsChangesOfState)
{
    npcTable[beastworld::Beast].creatureType = 20;
    // The combat system takes over the new rat while the fixture's pointer follows it. The target
    // and distance given in SetUp belonged to the rat before, so they are set again.
    combat.adoptCombatant(beast = new Beast(beastworld::Beast));
    beast->resetCombatState();
    beast->target = Foe;
    beast->distances[Foe] = 200.0f;
    std::vector<std::string> lines;
    // Lines of other kinds are filtered out, so the exact comparison below holds whatever else is
    // logged. The sink refers to the local vector and has to be replaced before the test returns.
    const LogSink previous = setLogSink([&lines](const char* text) {
        if (std::string(text).rfind("creature:", 0) == 0)
            lines.emplace_back(text);
    });
    // 12 frames reach the first sight check, on step 10, but not the second, on step 21, so
    // exactly one change is logged.
    for (int frame = 0; frame < 12; ++frame)
        combat.update(16);
    setLogSink(previous);
    EXPECT_EQ(lines, std::vector<std::string>{"creature: GiantRatCombatant NPC 20 state 0 -> 1"});
}

TEST_F(GiantRatTest, ItBitesWithinFiftyUnitsWhenFacingAndChasesFarther)
{
    struct Case {
        float distance;
        bool facing;
        int clips, approaches;
    };
    // The bite's limit is exclusive: 49.9 bites and 50.0 chases. Facing matters only for the bite:
    // at 40 units a rat turned away neither bites nor approaches, while at 300 it approaches all
    // the same.
    for (const Case c : {Case{40.0f, true, 1, 0}, Case{40.0f, false, 0, 0}, Case{49.9f, true, 1, 0},
                         Case{50.0f, true, 0, 1}, Case{300.0f, false, 0, 1}}) {
        // A bite left over from the case before would still be counted as running and would hold
        // back the new choice.
        endClip();
        beast->clips.clear();
        beast->approaches = 0;
        beast->distances[Foe] = c.distance;
        beast->facingTarget = c.facing;
        takeTheAttackUp();
        EXPECT_EQ(static_cast<int>(beast->clips.size()), c.clips) << c.distance << " facing " << c.facing;
        EXPECT_EQ(beast->approaches, c.approaches) << c.distance;
        EXPECT_EQ(beast->pendingAnimations, c.clips);
    }
    // The bite's contact makes the strike due; its end frees the rat for the next choice.
    endClip();
    beast->clips.clear();
    beast->distances[Foe] = 40.0f;
    beast->facingTarget = true;
    takeTheAttackUp();
    ASSERT_EQ(beast->clipIds(), std::vector<int>{GiantRatCombatant::BiteAnimation});
    beast->combatStep(16);
    EXPECT_EQ(beast->clips.size(), 1u) << "no new choice while a counted clip runs";
    // The clip's contact and end are reported by hand, as no animation plays here. The contact
    // marks the strike and a later combat step deals it, which clears the flag.
    beast->onAnimContact(GiantRatCombatant::BiteAnimation, 0);
    EXPECT_TRUE(beast->flags & GiantRatCombatant::StrikeDue);
    beast->onAnimEnd(GiantRatCombatant::BiteAnimation);
    EXPECT_EQ(beast->pendingAnimations, 0);
    EXPECT_EQ(beast->lastAnimation, -1);
    beast->combatStep(16);
    EXPECT_FALSE(beast->flags & GiantRatCombatant::StrikeDue) << "the strike is dealt in sight";

    // A clip that cannot play (body not shown) is never waited for.
    beast->shown = false;
    // The last step may have started another bite, so it is ended first. A clip counted for a
    // hidden body would keep the rat waiting for an end that is not reported.
    endClip();
    beast->combatStep(16);
    EXPECT_EQ(beast->pendingAnimations, 0);
}

TEST_F(GiantRatTest, AfterFourAttacksItRunsOffBackwardsAndThenDashesAsUsual)
{
    // The angles are drawn at random, so the ranges are tried over 20 seeds. Each round must count
    // up to 4 again, which also shows that the attack count goes back to 0 in between.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        takeTheAttackUp();
        // Its four attack moves end.
        for (int n = 0; n < 4; ++n)
            beast->resetAttacks(true);
        ASSERT_EQ(beast->attackCount, 4);
        // The attack was taken up at a sight check and the next one is 11 steps away, so this
        // change to Wander comes from the count of attacks and not from a check.
        beast->combatStep(16);
        ASSERT_EQ(beast->state, GiantRatCombatant::Wander) << seed;
        // Its next dashes come once their waits (at most 4 s) have run.
        seedRandom15(seed);
        beast->walks.clear();
        // One millisecond more than the longest wait of 4 s, so the wait is over whatever length
        // was drawn.
        tick += 4001;
        beast->combatStep(16);
        ASSERT_EQ(beast->walks.size(), 1u) << seed;
        // The turn may go to either side, so its sign is dropped; the 0.01 allows for rounding. At
        // 130 to 180 degrees the first walk leads backwards, over twice the radius.
        const float turn = std::fabs(turnTo(beast->walks[0]));
        EXPECT_GE(turn, 130.0f - 0.01f) << seed;
        EXPECT_LE(turn, 180.0f + 0.01f) << seed;
        EXPECT_NEAR(lengthTo(beast->walks[0]), 2.0f * Radius, 0.01f) << seed;
        tick += 4001;
        beast->combatStep(16);
        ASSERT_EQ(beast->walks.size(), 2u);
        // The second walk is back at 25 to 50 degrees, so the backward turn holds for one walk
        // after the attacks.
        const float dash = std::fabs(turnTo(beast->walks[1]));
        EXPECT_GE(dash, 25.0f - 0.01f) << seed;
        EXPECT_LE(dash, 50.0f + 0.01f) << seed;
    }
}

TEST_F(GiantRatTest, AHurtRatAttacksAtOnceWithTheHitClipOfTheBlowsSide)
{
    // Indexed by the side passed to onDamaged. Sides 0 and 1 have their clips in swapped order,
    // 363 and 362, so the clip cannot be worked out by adding the side to a first number.
    const int expected[4] = {363, 362, 364, 365};
    for (int side = 0; side < 4; ++side) {
        beast->setState(GiantRatCombatant::Wander);
        beast->clips.clear();
        // Ends the hit clip of the round before, so that the one pending animation checked below
        // is this blow's. No combat step runs in the loop: the blow alone changes the state,
        // without waiting for a sight check.
        endClip();
        beast->onDamaged(nullptr, side, 1, 0, 0, 0);
        EXPECT_EQ(beast->state, GiantRatCombatant::Attack) << side;
        EXPECT_EQ(beast->clipIds(), std::vector<int>{expected[side]}) << side;
        EXPECT_EQ(beast->pendingAnimations, 1);
    }
}

TEST_F(GiantRatTest, TheRecordRoundTripsAndRefusesLaterVersionsAndShortReads)
{
    npcTable[beastworld::Beast].sightRange = 500;
    // Three attack moves have ended.
    for (int n = 0; n < 3; ++n)
        beast->resetAttacks(true);
    const std::vector<unsigned char> bytes = recordOf(*beast);
    ASSERT_EQ(bytes.size(), 29u + Combatant::recordSize);
    EXPECT_EQ(bytes[0], 3);
    float sight = 0.0f, reduced = 0.0f;
    // The floats lie at offsets 17 and 21, which are not multiples of four, so they are copied out
    // and not read through a float pointer.
    std::memcpy(&sight, &bytes[17], 4);
    std::memcpy(&reduced, &bytes[21], 4);
    EXPECT_FLOAT_EQ(sight, 500.0f);
    EXPECT_FLOAT_EQ(reduced, 400.0f);

    GiantRatCombatant copy(beastworld::Beast);
    ASSERT_TRUE(loadFrom(copy, bytes));
    EXPECT_EQ(copy.attackCount, 3);
    // Saving the copy again and comparing all bytes covers every stored field without naming it; a
    // field that is loaded wrongly shows as a difference.
    EXPECT_EQ(recordOf(copy), bytes);

    std::vector<unsigned char> later = bytes;
    // Byte 0 holds the version, 3 in a record just saved. Nothing else differs, so the refusal
    // rests on this byte.
    later[0] = 4;
    EXPECT_FALSE(loadFrom(copy, later));
    // The cuts fall just after the version byte, inside the float at 17 to 20, which loses its
    // last byte, and one byte before the end.
    for (std::size_t cut : {std::size_t{2}, std::size_t{20}, bytes.size() - 1})
        EXPECT_FALSE(loadFrom(copy, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut))) << cut;
}

class SmallRatTest : public BeastWorld<SmallRatCombatant, SmallRatMovementController> {
protected:
    // A food item of the type at the point on the loaded map.
    Item* food(int type, std::int32_t x, std::int32_t y, std::int32_t z = 0)
    {
        // The item is first created in the store and then looked up at the same point to get its
        // pointer. A failed creation answers null, so callers can check before using it.
        MapItemStore& store = *map->itemStore();
        if (!store.createItem(static_cast<std::uint16_t>(type), 0, x, y, z, 0))
            return nullptr;
        return store.placeItem(x, y, z, nullptr);
    }
    // One eating step: the wait runs out, then the next choice.
    void stepAfter(std::uint32_t ms)
    {
        // The time moves once and both steps see the same tick: the first ends the wait, the
        // second makes the choice.
        tick += ms;
        beast->combatStep(16);
        beast->combatStep(16);
    }
};

TEST_F(SmallRatTest, TheNextStateFollowsItsTable)
{
    Item* bread = food(537, 2010, 3000);
    ASSERT_NE(bread, nullptr);
    using R = SmallRatCombatant;
    struct Case {
        int state;
        bool avatarNear, hasFood, inReach, moved;
        int next;
    };
    // The avatar near wins over food in Forage and Eat alike. Eating needs food that is held and
    // in reach, and a meal that has been moved sends the rat back to foraging. Flee lasts as long
    // as the avatar is near, and Dead is left by nothing.
    const Case cases[] = {
        {R::Forage, true, true, true, false, R::Flee},    {R::Forage, false, true, true, false, R::Eat},
        {R::Forage, false, true, false, false, R::Forage}, {R::Forage, false, false, true, false, R::Forage},
        {R::Eat, true, true, true, false, R::Flee},        {R::Eat, false, true, true, false, R::Eat},
        {R::Eat, false, true, true, true, R::Forage},      {R::Eat, false, false, true, false, R::Forage},
        {R::Flee, true, false, false, false, R::Flee},     {R::Flee, false, false, false, false, R::Forage},
        {R::Dead, true, true, true, false, R::Dead},
    };
    for (const Case& c : cases) {
        beast->state = c.state;
        // Entry 0 is the avatar's distance. 127 counts as near and 128 does not, which pins the
        // limit between them.
        beast->distances[0] = c.avatarNear ? 127.0f : 128.0f;
        beast->food = c.hasFood ? ItemHandle(bread) : ItemHandle();
        // The two positions play different parts: foodItemPosition decides whether the food is in
        // reach, while foodPosition is compared with where the item lies now to tell whether it
        // was moved. In the moved case it is set far from the bread.
        beast->foodItemPosition = c.inReach ? Vector3(2020.0f, 3000.0f, 0.0f) : Vector3(2030.0f, 3000.0f, 0.0f);
        beast->foodPosition = c.moved ? Vector3(1.0f, 0.0f, 0.0f) : bread->getElementPosition();
        EXPECT_EQ(beast->chooseState(), c.next) << "state " << c.state << " near " << c.avatarNear << " food "
                                                << c.hasFood << " reach " << c.inReach << " moved " << c.moved;
        EXPECT_EQ(beast->nextState, c.next);
    }

    std::vector<std::string> lines;
    const LogSink previous = setLogSink([&lines](const char* text) { lines.emplace_back(text); });
    // 5 is no known state. nextState is set beforehand because it is what must come back
    // unchanged, along with one log line.
    beast->state = 5;
    beast->nextState = R::Eat;
    EXPECT_EQ(beast->chooseState(), R::Eat) << "an unknown state leaves the last choice standing";
    setLogSink(previous);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(SmallRatTest, AMealChangesTheFoodsLookAfterTenSecondsAndEatsItAtThirty)
{
    Item* cheese = food(740, 2010, 3000);
    ASSERT_NE(cheese, nullptr);
    // The handle is kept to see the item go: it answers null once the cheese is eaten, when the
    // plain pointer may no longer be used.
    const ItemHandle meal(cheese);
    beast->food = meal;
    beast->foodItemPosition = Vector3(2010.0f, 3000.0f, 0.0f);
    // Both positions are filled in as a search for food would leave them, so the first step goes
    // straight to Eat without a walk.
    beast->foodPosition = cheese->getElementPosition();
    beast->combatStep(16);
    ASSERT_EQ(beast->state, SmallRatCombatant::Eat);
    EXPECT_EQ(beast->eatStartTime, tick);
    const std::uint16_t look = cheese->appearance();
    // Counted from the start of the meal, the four calls reach 9000, 10100, 29100 and 30200 ms:
    // just before and just after the change of look at 10 s, then the same around the end at 30 s.
    stepAfter(9000);
    EXPECT_EQ(cheese->appearance(), look);
    stepAfter(1100);
    EXPECT_EQ(cheese->appearance(), SmallRatCombatant::GnawedAppearance) << "first eating step after 10 s";
    EXPECT_EQ(beast->eating, 1);
    stepAfter(19000);
    EXPECT_NE(meal.get(), nullptr) << "not yet 30 s";
    stepAfter(1100);
    EXPECT_EQ(meal.get(), nullptr) << "eaten on the first eating step at or after 30 s";
    EXPECT_EQ(beast->food.get(), nullptr);
    EXPECT_EQ(beast->state, SmallRatCombatant::Forage);
}

TEST_F(SmallRatTest, UsingTheRatOrTheAvatarNearMakesItDropTheFoodAndRunOff)
{
    Item* bread = food(537, 2010, 3000);
    beast->food = ItemHandle(bread);
    beast->onUsed();
    EXPECT_EQ(beast->food.get(), nullptr);
    ASSERT_EQ(beast->wanders.size(), 1u);
    EXPECT_EQ(beast->wanders[0], std::make_pair(150.0f, 250.0f));

    // Dropping the food clears the rat's handle but leaves the item on the map, so the same bread
    // can be given to it again.
    beast->food = ItemHandle(bread);
    beast->state = SmallRatCombatant::Eat;
    beast->distances[0] = 100.0f;
    beast->combatStep(16);
    EXPECT_EQ(beast->state, SmallRatCombatant::Flee);
    EXPECT_EQ(beast->food.get(), nullptr);
    EXPECT_EQ(beast->wanders.size(), 2u);
    EXPECT_EQ(beast->waitDone, 1) << "no wait follows a flight";
    // The tick has not moved since the step before, so a third wander can start only because the
    // flight left no wait behind it.
    beast->combatStep(16);
    EXPECT_EQ(beast->wanders.size(), 3u) << "the flight repeats while the avatar stays near";

    // A walk goes forward toward its point; the controller reports its step blocked.
    beast->onMoveDone(QOMovementCon::WALK, QOMovementCon::FORWARD, 1);
    EXPECT_EQ(beast->wanders.back(), std::make_pair(10.0f, 10.0f)) << "a blocked walk starts a short wander";
}

TEST_F(SmallRatTest, FoodNearTheTargetOrOffTheRatsHeightIsNeverChosen)
{
    // The items differ in what rules them out. The first lies 6 units up; the second is 90 units
    // from the target at (2000, 2900); the third and fourth are about 141 and 224 from it and stay
    // allowed, so the nearer of them wins. The last has a type that is no food.
    Item* high = food(537, 2005, 3000, 6);
    Item* nearTarget = food(539, 2000, 2990);
    Item* far = food(2268, 2100, 3000);
    Item* farther = food(3529, 2200, 3000);
    Item* notFood = food(538, 2001, 3000);
    for (Item* item : {high, nearTarget, far, farther, notFood}) {
        ASSERT_NE(item, nullptr);
        item->setFlags(item->flags() | Item::flagShown);
    }
    beast->target = Foe;
    beast->targetAt = Vector3(2000.0f, 2900.0f, 0.0f);
    ASSERT_TRUE(beast->findFood());
    EXPECT_EQ(beast->food.get(), far);
    EXPECT_EQ(beast->foodItemPosition.x, 2100.0f);

    // Taking the target away lifts just the rule about its surroundings. The second search
    // replaces the food already held, and the items ruled out by height and by type stay out.
    beast->target = -1;
    ASSERT_TRUE(beast->findFood());
    EXPECT_EQ(beast->food.get(), nearTarget) << "without a target the nearest food at the rat's height";
}

TEST_F(SmallRatTest, TheRecordRoundTripsRefusesOtherVersionsAndDropsUnknownStates)
{
    // Three different states, so that fields written or read in the wrong order would show in the
    // copy.
    beast->previousState = SmallRatCombatant::Forage;
    beast->state = SmallRatCombatant::Eat;
    beast->nextState = SmallRatCombatant::Flee;
    const std::vector<unsigned char> bytes = recordOf(*beast);
    ASSERT_EQ(bytes.size(), 16u + Combatant::recordSize);
    SmallRatCombatant copy(beastworld::Beast);
    ASSERT_TRUE(loadFrom(copy, bytes));
    EXPECT_EQ(copy.state, SmallRatCombatant::Eat);
    EXPECT_EQ(copy.nextState, SmallRatCombatant::Flee);
    EXPECT_EQ(recordOf(copy), bytes);

    std::vector<unsigned char> other = bytes;
    other[0] = 2;
    EXPECT_FALSE(loadFrom(copy, other));
    // The first cut ends within the rat's own 16 bytes, the second loses the last byte of the
    // whole record; both must be refused.
    EXPECT_FALSE(loadFrom(copy, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 10)));
    EXPECT_FALSE(loadFrom(copy, std::vector<unsigned char>(bytes.begin(), bytes.end() - 1)));

    std::vector<unsigned char> unknown = bytes;
    // The byte at offset 8 belongs to the stored state, and 99 makes it one the rat does not know.
    // Unlike a wrong version this does not fail the load: the rat comes back foraging and one line
    // is logged.
    unknown[8] = 99;
    std::vector<std::string> lines;
    const LogSink previous = setLogSink([&lines](const char* text) { lines.emplace_back(text); });
    ASSERT_TRUE(loadFrom(copy, unknown));
    setLogSink(previous);
    EXPECT_EQ(copy.state, SmallRatCombatant::Forage);
    EXPECT_EQ(lines.size(), 1u);
}

} // namespace
