// The gargoyle queen's draws, cast wait, stones and record; the winged gargoyle's and the crusty's
// closing decisions, strike ranges, wing animator from a save, shell and records.

#include "creatures/monsters/CrustyCombatant.h"
#include "creatures/monsters/GargoyleQueenCombatant.h"
#include "creatures/monsters/WingedGargoyleCombatant.h"

#include <array>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "effects/WorldEffects.h"
#include "motion/animation/ElementModel.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/DamageResistances.h"
#include "scene/Element.h"
#include "tests/npc/MonsterFixture.h"
#include "tests/npc/RandomRolls.h"
#include "world/Item.h"
#include "world/WorldSoundSink.h"

namespace gargoylemonsters {

using namespace monsterfixture;

using Queen = Steered<GargoyleQueenCombatant>;
using Winged = Steered<WingedGargoyleCombatant>;
using Crusty = Steered<CrustyCombatant>;

// The fixture adds nothing of its own to MonsterFixture. The tests adopt a steered creature, set
// its distance, action and rolls by hand, move the clock through tick and call one step or marker
// at a time. What the creature does is then read from its own fields and from the recorded casts
// and blasts. Sweep results are queued in sweeps before the step that is to meet them.
class GargoyleMonstersTest : public MonsterFixture {};

TEST_F(GargoyleMonstersTest, TheQueensDrawsGiveBoulderThrowSlamAndRoarByHalves)
{
    Queen* queen = adopt<Queen>(11);
    std::map<std::int32_t, int> counts;
    constexpr int Draws = 4000;
    for (std::uint32_t seed = 1; seed <= Draws; ++seed) {
        // Every decision starts from a seed of its own, so the counts are the same on each run and
        // no draw depends on how many the one before it used.
        seedRandom15(seed * 7919u);
        ++counts[queen->decide()];
    }
    // Of 4000 draws about 2000, 1000, 500 and 500 are expected, each within 200. A boulder count
    // of 1801 passes and one of 1799 fails.
    EXPECT_NEAR(counts[GargoyleQueenCombatant::Boulder], Draws / 2, Draws / 20);
    EXPECT_NEAR(counts[GargoyleQueenCombatant::Throw], Draws / 4, Draws / 20);
    EXPECT_NEAR(counts[GargoyleQueenCombatant::Slam], Draws / 8, Draws / 20);
    EXPECT_NEAR(counts[GargoyleQueenCombatant::Roar], Draws / 8, Draws / 20);
    // Death is checked before any draw counts: a dead queen's decision is to stay dead, whatever
    // the roll would give.
    queen->action = GargoyleQueenCombatant::Dead;
    EXPECT_EQ(queen->decide(), GargoyleQueenCombatant::Dead);
}

TEST_F(GargoyleMonstersTest, TheQueensBoulderGoesAtAFoeInSightFillsHerManaAndWaitsThreeSeconds)
{
    Queen* queen = adopt<Queen>(11);
    EXPECT_EQ(npcTable[Monster].maxMana, 1000);
    // Her boulder goes only at a foe the combat system finds within her sight range.
    queen->distance = 1001.0f;
    // The next draw from 0..1 is made to give 1, the half that picks the boulder. Without this the
    // action would depend on the seed.
    nextRollIs(0, 1, 1);
    ASSERT_TRUE(queen->combatStep(16));
    EXPECT_EQ(queen->action, GargoyleQueenCombatant::Boulder);
    EXPECT_TRUE(casts.empty()) << "the foe is beyond her sight range of 1000";
    // One tick past the three seconds, and then a step that only notes the end of the wait. The
    // step after that is free to decide again.
    tick += 3001;
    queen->combatStep(16);
    // Exactly 1000 units is still in sight, so the limit is inclusive: 1001 gave no cast and 1000
    // gives one.
    queen->distance = 1000.0f;
    nextRollIs(0, 1, 1);
    ASSERT_TRUE(queen->combatStep(16));
    EXPECT_EQ(queen->action, GargoyleQueenCombatant::Boulder);
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(casts[0].spell, 47);
    // The parameter packs two numbers into one word, 24 in the upper 16 bits and 4 in the lower,
    // which makes 1572868.
    EXPECT_EQ(casts[0].parameter, (24u << 16) | 4u);
    EXPECT_EQ(casts[0].animation, 891);
    EXPECT_EQ(npcTable[Monster].mana, 1000);
    // After exactly 3000 ms she still waits; the wait ends at 3001. Two steps are needed at that
    // tick, one that notes the end and returns false and one that acts and returns true.
    tick += 3000;
    EXPECT_FALSE(queen->combatStep(16)) << "the wait has not run out yet";
    tick += 1;
    EXPECT_FALSE(queen->combatStep(16)) << "the step that sees the wait end only notes it";
    EXPECT_TRUE(queen->combatStep(16));
}

TEST_F(GargoyleMonstersTest, AThrownStoneHitsItsTargetOrEndsWhenItFliesTooFar)
{
    Queen* queen = adopt<Queen>(11);
    Item* source = nullptr;
    // The hook gives out instance 5 for every look attached, so the number in handStoneInstance
    // shows that it was taken from here.
    MonsterWorld::get().attachLook = [](Item*, Item*, int node, float scale) {
        EXPECT_EQ(node, GargoyleQueenCombatant::HandNode);
        EXPECT_FLOAT_EQ(scale, 0.35f);
        return 5u;
    };
    queen->onAnimContact(GargoyleQueenCombatant::ThrowAnimation, GargoyleQueenCombatant::TakeStoneMarker);
    EXPECT_EQ(queen->handStoneInstance, 5u);
    source = queen->stoneSource.get();
    EXPECT_EQ(source, nullptr) << "the stone source goes once its look is copied";
    // A throw cut short before its release left that stone in her hand: the next takes it away.
    static std::vector<std::uint32_t> detached;
    // The list is static so that the lambda can reach it without a capture. It therefore outlives
    // the test and has to be emptied before use.
    detached.clear();
    MonsterWorld::get().detachLook = [](Item*, std::uint32_t instance, Vector3&) {
        detached.push_back(instance);
        return true;
    };
    // The old instance 5 must be detached before the new one overwrites the field, or its number
    // would be lost and the look would stay on her hand. The 5 found afterwards is the new
    // stone's, as the hook returns the same number again.
    queen->onAnimContact(GargoyleQueenCombatant::ThrowAnimation, GargoyleQueenCombatant::TakeStoneMarker);
    EXPECT_EQ(detached, std::vector<std::uint32_t>{5u});
    EXPECT_EQ(queen->handStoneInstance, 5u);
    MonsterWorld::get().detachLook = nullptr;

    // A miss flies on past the sight range (1000 units) and is then taken away.
    queen->onAnimContact(GargoyleQueenCombatant::ThrowAnimation, 2);
    ASSERT_EQ(queen->stoneInFlight, 1);
    Item* stone = queen->stone.get();
    ASSERT_TRUE(Item::isLive(stone));
    EXPECT_EQ(stone->type(), GargoyleQueenCombatant::StoneType);
    tick += 1000;
    queen->moveStone();
    EXPECT_EQ(queen->stoneInFlight, 1) << "650 units flown";
    // The flight is now 1600 ms long. At 0.65 units per ms that is 1040 units, past the limit of
    // 1000, while the 650 of the call before were not.
    tick += 600;
    queen->moveStone();
    EXPECT_EQ(queen->stoneInFlight, 0);
    EXPECT_FALSE(Item::isLive(stone));

    // The stone leaves her hand without its solid bit, passes through her own body (on every side
    // of her seat a foe may stand) and takes the bit once clear of it.
    queen->onAnimContact(GargoyleQueenCombatant::ThrowAnimation, 2);
    ASSERT_EQ(queen->stoneInFlight, 1);
    stone = queen->stone.get();
    EXPECT_FALSE(stone->flags() & Item::flagSolid);
    // The queued hit names her own body. It has to stay in the queue as long as the stone is not
    // solid, which the size check below relies on.
    sweeps.push_back({true, Vector3(2000, 3010, 100), monsterBody(), 0});
    tick += 10;
    queen->moveStone();
    EXPECT_FALSE(stone->flags() & Item::flagSolid) << "still within her body";
    EXPECT_EQ(sweeps.size(), 1u) << "a stone that is not solid sweeps for nothing";
    // At 210 ms the stone is about 136 units out, against 6.5 at the check before, and that is far
    // enough from her body for the solid bit.
    tick += 200;
    queen->moveStone();
    EXPECT_TRUE(stone->flags() & Item::flagSolid);
    tick += 10;
    queen->moveStone();
    EXPECT_EQ(queen->stoneInFlight, 1) << "her own body does not stop it";
    EXPECT_TRUE(blasts.empty());
    // This flight is ended by hand, both the item and the flag, so that the next release starts
    // with no stone in the air.
    MonsterCombatant::destroyItem(queen->stone);
    queen->stoneInFlight = 0;

    // A throw that meets the target's body: damage around the stone and rubble 64 to 100 units off
    // the aim point.
    queen->onAnimContact(GargoyleQueenCombatant::ThrowAnimation, 2);
    ASSERT_EQ(queen->stoneInFlight, 1);
    // The stone first flies 200 ms, about 130 units, to become solid. The hit on the foe is queued
    // only after that move, because a stone without the bit would not sweep and so could not meet
    // him.
    tick += 200;
    queen->moveStone();
    sweeps.push_back({true, Vector3(2000, 3250, 100), foeBody(), 0});
    tick += 100;
    queen->moveStone();
    EXPECT_EQ(queen->stoneInFlight, 0);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].radius, 70);
    // The amount is drawn anew for each blast, with both 10 and 15 possible, so only the range can
    // be checked.
    EXPECT_GE(blasts[0].amount, 10);
    EXPECT_LE(blasts[0].amount, 15);
    EXPECT_EQ(blasts[0].types, 32u);
    Item* rubble = queen->rubble.get();
    ASSERT_TRUE(Item::isLive(rubble));
    EXPECT_EQ(rubble->type(), GargoyleQueenCombatant::RubbleType);
    // The offsets are measured from the aim point at y 3300, not from the hit at y 3250. The
    // rubble's y therefore lies in 3364..3400 and its x in 2064..2100.
    const WorldPoint at = rubble->getWorldPosition();
    EXPECT_GE(at.x - 2000, 64);
    EXPECT_LE(at.x - 2000, 100);
    EXPECT_GE(at.y - 3300, 64);
    EXPECT_LE(at.y - 3300, 100);
}

// A stone flies longer than a save takes to come: the loaded queen flies it on from where it was
// (the stone is the map's item, saved with it) and it still strikes her foe, instead of hanging in
// the air for good.
TEST_F(GargoyleMonstersTest, AQueenSavedWithHerStoneInFlightFliesItOnAfterTheLoad)
{
    Queen* queen = adopt<Queen>(11);
    queen->onAnimContact(GargoyleQueenCombatant::ThrowAnimation, 2);
    ASSERT_EQ(queen->stoneInFlight, 1);
    // The stone is moved once before the save, so that its place differs from the hand and a
    // flight restarted from the hand would show.
    tick += 100;
    queen->moveStone();
    const ItemHandle stone = queen->stone;
    ASSERT_TRUE(Item::isLive(stone.get()));
    const Vector3 before = MonsterCombatant::itemPosition(*stone.get());
    Queen copy(Monster);
    // Nothing is cut or patched here; the last argument lets 50 ms pass between the save and the
    // load.
    ASSERT_TRUE(roundTrip<GargoyleQueenCombatant>(*queen, copy, 0, -1, 0, 50));
    ASSERT_EQ(copy.stoneInFlight, 1);
    // Both queens now refer to the same item. Only the copy moves it from here on, since two
    // movers would carry it twice.
    EXPECT_EQ(copy.stone.get(), stone.get());
    tick += 100;
    copy.moveStone();
    // 100 ms at 0.65 units per ms on from where it was (the time between the save and the load is
    // no flight), not from her hand.
    EXPECT_NEAR((MonsterCombatant::itemPosition(*stone.get()) - before).length(), 65.0f, 2.0f);
    // It meets her foe: the blast, and the rubble off the point she aimed at.
    sweeps.push_back({true, Vector3(2000, 3250, 100), foeBody(), 0});
    tick += 100;
    copy.moveStone();
    EXPECT_EQ(copy.stoneInFlight, 0);
    EXPECT_FALSE(Item::isLive(stone.get()));
    EXPECT_EQ(blasts.size(), 1u);
    Item* rubble = copy.rubble.get();
    ASSERT_TRUE(Item::isLive(rubble));
    const WorldPoint at = rubble->getWorldPosition();
    EXPECT_GE(at.x - 2000, 64);
    EXPECT_LE(at.x - 2000, 100);
    EXPECT_GE(at.y - 3300, 64);
    EXPECT_LE(at.y - 3300, 100);

    // A stone taken away before the save leaves no flight to load.
    queen->onAnimContact(GargoyleQueenCombatant::ThrowAnimation, 2);
    ASSERT_EQ(queen->stoneInFlight, 1);
    // Only the item is destroyed; stoneInFlight still says 1 when the record is written. The
    // loaded queen must go by the missing stone and not by that flag.
    MonsterCombatant::destroyItem(queen->stone);
    Queen late(Monster);
    ASSERT_TRUE(roundTrip<GargoyleQueenCombatant>(*queen, late));
    EXPECT_EQ(late.stoneInFlight, 0);
    EXPECT_EQ(late.stone.get(), nullptr);
}

TEST_F(GargoyleMonstersTest, TheQueensRecordRoundTripsAndRefusesOtherVersionsAndShortReads)
{
    Queen* queen = adopt<Queen>(11);
    // Slam is set so that the copy's action can be seen to come from the record.
    queen->action = GargoyleQueenCombatant::Slam;
    Queen copy(Monster);
    ASSERT_TRUE(roundTrip<GargoyleQueenCombatant>(*queen, copy));
    EXPECT_EQ(copy.action, GargoyleQueenCombatant::Slam);
    // Offset 0 holds the version, as the queen's record puts it before the base part. The patched
    // word is one too high here and 0 in the next call, and both are refused.
    EXPECT_FALSE(roundTrip<GargoyleQueenCombatant>(*queen, copy, 0, 0, GargoyleQueenCombatant::recordVersion + 1));
    EXPECT_FALSE(roundTrip<GargoyleQueenCombatant>(*queen, copy, 0, 0, 0));
    // One missing byte at the end is enough to make the load fail.
    EXPECT_FALSE(roundTrip<GargoyleQueenCombatant>(*queen, copy, 1));

    // A record from before the stone in flight was kept: the version and action, then the base.
    std::FILE* file = std::tmpfile();
    SaveStreamScope scope(file);
    const std::int32_t head[2] = {1, GargoyleQueenCombatant::Roar};
    EXPECT_EQ(std::fwrite(head, sizeof head[0], 2, file), 2u);
    // The qualified call goes past the queen's own save and writes the base part alone, which
    // gives the old layout of two words followed by the base.
    EXPECT_TRUE(queen->Combatant::save(file));
    std::rewind(file);
    Queen old(Monster);
    EXPECT_TRUE(old.load(file));
    EXPECT_EQ(old.action, GargoyleQueenCombatant::Roar);
    // The old record says nothing of a stone, so the load must leave no flight behind.
    EXPECT_EQ(old.stoneInFlight, 0);
    std::fclose(file);
}

// One table for the moves of both closers: the gargoyle's and the crusty's decisions share it.
TEST_F(GargoyleMonstersTest, ClosingDecisionsFollowTheirTable)
{
    using M = MonsterCombatant;
    // The fields after current are handed to closingDecision in this order, and each row stands
    // for one call with no state carried over from the row before.
    struct Case {
        std::int32_t current;
        bool near, sees, inMid, inFar, backsOff;
        int roll; // the first draw (0..3 or 0..1), -1 none
        std::int32_t expected;
    };
    // 42 is the fallback given as the second argument. It comes back when MoveOn finds the foe
    // beyond the far range and for 9, an action the table does not know. After a Strike a roll of
    // 0 means Retreat, but a creature that does not back off gets MoveOn instead.
    const Case cases[] = {
        {M::Rest, true, true, true, true, true, -1, M::Strike},
        {M::Rest, true, false, true, true, true, -1, M::Close},
        {M::Rest, false, true, false, true, true, -1, M::MoveOn},
        {M::Rest, false, true, false, false, true, -1, M::Rest},
        {M::Close, false, true, true, true, true, -1, M::Close},
        {M::MoveOn, false, true, false, true, true, 1, M::MoveOn},
        {M::MoveOn, false, true, false, true, true, 0, M::Retreat},
        {M::MoveOn, false, true, false, false, true, -1, 42},
        {M::Strike, true, true, true, true, true, 2, M::Strike},
        {M::Strike, true, true, true, true, true, 0, M::Retreat},
        {M::Strike, true, true, true, true, false, 0, M::MoveOn},
        {M::Strike, true, false, true, true, true, 3, M::Retreat},
        {M::Strike, false, true, true, true, true, -1, M::MoveOn},
        {M::Retreat, false, true, true, true, true, 1, M::Retreat},
        {M::Retreat, false, true, true, true, true, 0, M::MoveOn},
        {M::Down, true, true, true, true, true, -1, M::Down},
        {9, true, true, true, true, true, -1, 42},
    };
    for (const Case& c : cases) {
        // A roll is forced only in rows that draw. A Strike draws from 0..3 and the other drawing
        // actions from 0..1, so the range given must match the current action.
        if (c.roll >= 0)
            nextRollIs(0, c.current == M::Strike ? 3 : 1, c.roll);
        EXPECT_EQ(M::closingDecision(c.current, 42, c.near, c.sees, c.inMid, c.inFar, c.backsOff, "BAD"), c.expected)
            << c.current << " near " << c.near << " sees " << c.sees << " mid " << c.inMid << " far " << c.inFar;
    }
}

TEST_F(GargoyleMonstersTest, TheWingedGargoyleStrikesFrom500FlyingAnd100WhenItStartedOnTheGround)
{
    // The sight range is set before the gargoyle is adopted, so the ranges checked next rest on a
    // known value.
    npcTable[Monster].sightRange = 1000;
    Winged* flying = adopt<Winged>(10);
    EXPECT_EQ(flying->mode, WingedGargoyleCombatant::Flying);
    EXPECT_EQ(flying->strikeRange, 500u);
    EXPECT_EQ(flying->midRange, 700u);
    flying->distance = 499.0f;
    EXPECT_EQ(flying->decide(), WingedGargoyleCombatant::Strike);
    flying->distance = 501.0f;
    EXPECT_EQ(flying->decide(), WingedGargoyleCombatant::CloseIn);
    // The first gargoyle is dropped and the flying pointer must not be used after this. The reset
    // takes the foe with it, so a new one is handed over before the second gargoyle comes.
    combat.reset();
    combat.adoptCombatant(new Combatant(Foe));

    // The flag has to be on the body before adoption, because the mode and the strike range are
    // chosen then. It is added to the other flags, which stay as they were.
    monsterBody()->setFlagWord(monsterBody()->flags() | WingedGargoyleCombatant::RestsOnGround);
    Winged* grounded = adopt<Winged>(10);
    EXPECT_EQ(grounded->mode, WingedGargoyleCombatant::Ground);
    EXPECT_EQ(grounded->strikeRange, 100u);
    grounded->onTargetAcquired();
    EXPECT_EQ(grounded->mode, WingedGargoyleCombatant::Flying);
    EXPECT_EQ(grounded->strikeRange, 100u) << "the range stays after taking off";
    // At 150 units a gargoyle that started in the air would strike, its range being 500. This one
    // kept 100 and has to come closer.
    grounded->distance = 150.0f;
    EXPECT_EQ(grounded->decide(), WingedGargoyleCombatant::CloseIn);
    grounded->distance = 99.0f;
    EXPECT_EQ(grounded->decide(), WingedGargoyleCombatant::Strike);
}

// The fire bolt of the flying strike goes only at a foe the combat system finds within its sight.
TEST_F(GargoyleMonstersTest, TheWingedGargoylesBoltGoesOnlyAtAFoeInSight)
{
    // The counter is static because the hook's lambda captures nothing and could not reach an
    // ordinary local.
    static int bolts = 0;
    WorldSoundSink::Hooks hooks;
    hooks.playItemSoundForType = [](Item*, const char* category, int, bool) {
        // A bolt is counted by its sound: the comparison adds 1 for that category and 0 for any
        // other sound.
        bolts += std::string(category) == "Reserved 0";
        return true;
    };
    WorldSoundSink::install(hooks);
    Winged* gargoyle = adopt<Winged>(10);
    struct Case {
        float distance;
        int bolts;
    };
    for (const Case c : {Case{1001.0f, 0}, Case{1000.0f, 1}}) {
        // The count starts over for each row, so the expected number is that of a single contact.
        bolts = 0;
        gargoyle->distance = c.distance;
        gargoyle->onAnimContact(WingedGargoyleCombatant::FlyingStrike, 1);
        EXPECT_EQ(bolts, c.bolts) << c.distance << " units off, sight range 1000";
    }
    // The bolt leaves from node 24 and keeps the missile's own speed.
    const WorldEffectRequest& bolt = lastWorldEffectRequest();
    EXPECT_EQ(bolt.kind, WorldEffectRequest::ItemToItem);
    // Word 4 is the node. The words after it are all -1, so a speed written into any of them would
    // be caught here.
    const std::array<float, 12> words{4.0f, 0.0f, 0.0f, 0.0f, 24.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    for (std::size_t n = 0; n < words.size(); ++n)
        EXPECT_FLOAT_EQ(bolt.parameters[n], words[n]) << "word " << n;
    WorldSoundSink::uninstall();
}

TEST_F(GargoyleMonstersTest, ALoadedWingAnimatorIsUsedOnlyWhenItAnimatesTheGargoylesOwnBody)
{
    Winged* gargoyle = adopt<Winged>(10);
    // The action and the range of 100 differ from what a gargoyle starting in the air has, which
    // shows that the copy got them from the record.
    gargoyle->action = WingedGargoyleCombatant::BackOff;
    gargoyle->strikeRange = 100;
    // 200 of the 1000 ms are already waited, so 800 must be left after the load, however long the
    // time between.
    gargoyle->waitStart = tick - 200;
    gargoyle->waitLength = 1000;
    Element own;
    own.item = monsterBody();
    Element other;
    other.item = foeBody();
    auto* ownAnimator = new QOAnimCon;
    ownAnimator->attachModel(&ElementModel::of(own));
    auto* otherAnimator = new QOAnimCon;
    otherAnimator->attachModel(&ElementModel::of(other));

    gargoyle->wingAnimator = ownAnimator;
    gargoyle->wingPid = ownAnimator->getPid();
    // This process has a valid pid but is no animator, so a lookup that checked the pid alone
    // would take it for one.
    auto* stranger = new QOMovementCon;
    // The pid as saved (-1), and patched to name the foe's animator or a process of another class.
    struct Case {
        std::int32_t pid;
        bool kept;
    } cases[] = {{-1, true}, {otherAnimator->getPid(), false}, {stranger->getPid(), false}};
    for (const Case& c : cases) {
        Winged copy(Monster);
        const std::uint32_t saved = tick;
        // The wing animator's pid is the first word after the base record, and that is the word
        // patched. For -1 nothing is patched and the gargoyle's own pid stays in.
        ASSERT_TRUE(roundTrip<WingedGargoyleCombatant>(*gargoyle, copy, 0, c.pid == -1 ? -1 : Combatant::recordSize,
                                                       c.pid, 5000000));
        EXPECT_EQ(copy.mode, WingedGargoyleCombatant::Ground);
        EXPECT_EQ(copy.wingAnimator == ownAnimator, c.kept) << c.pid;
        EXPECT_EQ(copy.action, WingedGargoyleCombatant::BackOff);
        EXPECT_EQ(copy.strikeRange, 100u);
        EXPECT_EQ(copy.waitStart, tick - 200) << "the wait resumes where it was";
        // The round trip moved the clock on by 5000000. It is set back because the next row saves
        // the same gargoyle, whose wait would otherwise look 5000200 ms old.
        tick = saved;
        // The copy lets go of the animator before it is destroyed, as the next row and the end of
        // the test still use it.
        copy.wingAnimator = nullptr;
        copy.wingPid = -1;
    }
    gargoyle->wingAnimator = nullptr;
    gargoyle->wingPid = -1;
    Winged copy(Monster);
    EXPECT_FALSE(roundTrip<WingedGargoyleCombatant>(*gargoyle, copy, 2));
    ASSERT_TRUE(roundTrip<WingedGargoyleCombatant>(*gargoyle, copy));
    // With no wing pid in the record the loaded gargoyle is flying, while the rows above, with a
    // pid written, gave the ground mode.
    EXPECT_EQ(copy.mode, WingedGargoyleCombatant::Flying);
    // The models belong to local elements, so the animators are detached from them before those go
    // out of scope.
    ownAnimator->attachModel(nullptr);
    otherAnimator->attachModel(nullptr);
    ownAnimator->terminate();
    otherAnimator->terminate();
    stranger->terminate();
}

TEST_F(GargoyleMonstersTest, AShellBlowHidesTheCrustyForItsLengthWithTenFoldDamage)
{
    Crusty* crusty = adopt<Crusty>(4);
    // The usual values of type 4 are kept to compare with once the shell has opened again.
    DamageResistances normal;
    getDamageResistances(4, normal);
    // The effect number is what sends the crusty into its shell; no attacker is needed for it.
    crusty->onDamaged(nullptr, 0, 5, 1, CrustyCombatant::ShellStrikeEffect, 0);
    ASSERT_TRUE(crusty->inShell());
    EXPECT_GE(crusty->shellLength, 3000u);
    EXPECT_LE(crusty->shellLength, 6000u);
    for (int type = 0; type < DamageResistances::typeCount; ++type)
        EXPECT_FLOAT_EQ(crusty->resistances.get(type), 10.0f) << type;

    Crusty copy(Monster);
    tick += 1000;
    // For a shell of 4000 ms this is 3000. The load must shift shellStart by the 7000000 ms
    // between, so that only the 1000 ms before the save count as spent.
    const std::uint32_t left = crusty->shellLength - 1000;
    ASSERT_TRUE(roundTrip<CrustyCombatant>(*crusty, copy, 0, -1, 0, 7000000));
    EXPECT_EQ(copy.shellLength - (tick - copy.shellStart), left) << "the shell's time still to run is kept";
    EXPECT_FLOAT_EQ(copy.resistances.get(0), 10.0f);

    // The clock goes back to before the round trip, because only the copy's shell was shifted and
    // the first crusty's still starts at its old tick.
    tick -= 7000000;
    // The foe is put close by, so that a crusty free to decide would have something to do.
    crusty->distance = 5.0f;
    const std::int32_t before = crusty->action;
    // This is the last tick inside the shell. One tick later the full length has passed and the
    // step itself opens it and puts the usual resistances back.
    tick = crusty->shellStart + crusty->shellLength - 1;
    EXPECT_FALSE(crusty->combatStep(16));
    EXPECT_EQ(crusty->action, before) << "no decision in the shell";
    tick += 1;
    crusty->combatStep(16);
    EXPECT_FALSE(crusty->inShell());
    for (int type = 0; type < DamageResistances::typeCount; ++type)
        EXPECT_FLOAT_EQ(crusty->resistances.get(type), normal.get(type)) << type;

    // The crusty's version follows the base record, so the patch goes to that offset and not to 0
    // as for the queen.
    EXPECT_FALSE(roundTrip<CrustyCombatant>(*crusty, copy, 0, Combatant::recordSize, 3)) << "a later version";
    EXPECT_FALSE(roundTrip<CrustyCombatant>(*crusty, copy, 3));
}

} // namespace
