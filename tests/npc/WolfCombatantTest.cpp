// The wolf family's machine as tables: the next state from distances and flags, notice widening,
// the rest after the attack limit, a blocked move that stops one choice, the variants'
// bites, casts and cooldowns, and the records of every member.

#include "creatures/WolfCombatant.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <memory>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "motion/movement/QOMovementCon.h"
#include "creatures/BeastSupport.h"
#include "creatures/WolfMovementController.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantCallbacks.h"
#include "npc/CombatantFactory.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCRecord.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/npc/NpcWorld.h"
#include "tests/npc/RandomRolls.h"
#include "tests/npc/WalledBody.h"

namespace wolfcombat {

constexpr int Wolf = 60;
constexpr int Foe = 61;

std::uint32_t tick = 0;
int casts = 0;
int castSpellNumber = 0;

// A wolf whose target, distances, sight, facing, home and walks are set by the test.
template <typename Base> struct Scripted : Base {
    using Base::Base;
    bool decideAction(bool, bool) override { return this->target != -1; }
    bool canSee(int) const override { return sees; }
    float distanceTo(int, bool, bool) const override { return distance; }
    bool isTargetWithin(float d) override { return this->target != -1 && distance <= d; }
    bool isNearAnchor(float d) const override { return fromHome <= d; }
    bool isFacing(int, float) const override { return facing; }
    // Its walks (the chase, the way home, a wander) are the test's: none starts or ends by itself.
    bool approachTarget(int, float, std::int32_t, bool, bool) override
    {
        ++approaches;
        return true;
    }
    bool moveToPoint(const Vector3&, float, std::int32_t, bool, bool) override
    {
        ++approaches;
        return true;
    }
    bool wander(float, float, std::int32_t, bool) override
    {
        ++approaches;
        return true;
    }
    float distance = 1000.0f;
    float fromHome = 0.0f;
    bool facing = true;
    int approaches = 0;
    bool sees = true;
};
using TestWolf = Scripted<WolfCombatant>;

class WolfCombatantTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Wolf, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Foe, 2000, 3300, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Wolf, Foe})
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
        npcTable[Wolf].creatureType = 25;
        combat.adoptCombatant(new Combatant(Foe));
        tick = 1000;
        casts = 0;
        beast::tickSource = [] { return tick; };
        CreatureSpellCaster::cast = [](Item*, int spell, Item*, std::uint32_t, int, int) {
            ++casts;
            castSpellNumber = spell;
            return CreatureCast{};
        };
        seedRandom15(3);
    }
    void TearDown() override
    {
        beast::tickSource = nullptr;
        CreatureSpellCaster::cast = nullptr;
        processTable().killAll();
        combat.reset();
        NpcWorld::TearDown();
    }
    template <typename W> W* adopt()
    {
        auto* w = static_cast<W*>(combat.adoptCombatant(new W(Wolf)));
        w->resetCombatState();
        w->target = Foe;
        return w;
    }

public:
    // Ends what the wolf is doing (its clip, its move, its wait on the tick), then lets it choose
    // with the target at distance, the wolf fromHome from its home, seen or not; rolls pin the draws
    // of the choice and of what it starts.
    void finishAndChoose(TestWolf* wolf, float distance, float fromHome, bool sees,
                         std::initializer_list<std::array<int, 3>> rolls = {})
    {
        finish(wolf);
        wolf->distance = distance;
        wolf->fromHome = fromHome;
        wolf->sees = sees;
        if (rolls.size() != 0)
            nextRollsAre(rolls);
        wolf->combatStep(16);
    }
    // Ends the wolf's clip and its move through their callbacks.
    template <typename W> static void endClipAndMove(W* wolf)
    {
        if (!wolf->animationDone)
            wolf->onAnimEnd(wolf->currentAnimation);
        if (!wolf->moveDone)
            wolf->onMoveDone(0, 0, 0);
    }
    void finish(TestWolf* wolf)
    {
        endClipAndMove(wolf);
        if (!wolf->waitDone) {
            tick += wolf->waitDuration + 1;
            wolf->combatStep(16);
        }
    }

    CombatSystem combat;
};

TEST_F(WolfCombatantTest, TheNextStateFollowsItsTableFromDistancesAndFlags)
{
    using W = WolfCombatant;
    TestWolf* wolf = adopt<TestWolf>();
    struct Case {
        const char* name;
        std::int32_t from;
        float distance, fromHome;
        bool sees;
        std::int32_t attacks;
        std::uint8_t backedOff;
        std::int32_t next;
    };
    // attackRange 5, noticeRange 448, homeRange 1600; maxAttacks 4.
    const Case cases[] = {
        {"idle far from home", W::Idle, 100, 1700, true, 0, 0, W::GoHome},
        {"idle, exhausted", W::Idle, 100, 0, true, 4, 0, W::Threaten},
        {"idle, in bite range", W::Idle, 3, 0, true, 0, 0, W::Attack},
        {"idle, in range but unseen", W::Idle, 3, 0, false, 0, 0, W::Notice},
        {"idle, noticed", W::Idle, 400, 0, true, 0, 0, W::Notice},
        {"idle, too far to notice", W::Idle, 449, 0, true, 0, 0, W::Idle},
        {"notice", W::Notice, 400, 0, true, 0, 0, W::Chase},
        {"threaten, bite", W::Threaten, 3, 0, true, 0, 0, W::Attack},
        {"threaten, exhausted", W::Threaten, 100, 0, true, 4, 0, W::Threaten},
        {"threaten, chase", W::Threaten, 100, 0, true, 0, 0, W::Chase},
        {"chase past the territory", W::Chase, 100, 1601, true, 0, 0, W::TerritoryEdge},
        {"chase, bite", W::Chase, 3, 0, true, 0, 0, W::Attack},
        {"chase after backing off", W::Chase, 100, 0, true, 0, 1, W::Threaten},
        {"attack, target gone off", W::Attack, 10, 0, true, 0, 0, W::Chase},
        {"attack again", W::Attack, 3, 0, true, 0, 0, W::Attack},
        {"attack away from home", W::Attack, 3, 1700, true, 0, 0, W::GoHome},
        {"edge, back in", W::TerritoryEdge, 100, 100, true, 0, 0, W::Chase},
        {"edge, go home", W::TerritoryEdge, 100, 1700, true, 0, 0, W::GoHome},
        {"home reached", W::GoHome, 100, 192, true, 0, 0, W::Idle},
        {"going home, exhausted, close", W::GoHome, 3, 500, true, 4, 0, W::Attack},
        {"going home, exhausted", W::GoHome, 100, 500, true, 4, 0, W::Threaten},
        {"going home", W::GoHome, 100, 500, true, 0, 0, W::GoHome},
        {"dead", W::Dead, 3, 0, true, 0, 0, W::Dead},
    };
    // The ways into each state from a wolf newly in combat; "chase after backing off" comes after a
    // bite that stepped back.
    auto route = [this, wolf](std::int32_t state, bool backedOff) {
        wolf->resetCombatState();
        // A walk that reached its target clears the count of attacks.
        wolf->resetAttacks(false);
        auto noticing = [&] { finishAndChoose(wolf, 400, 0, true); };
        auto chasing = [&] {
            noticing();
            finishAndChoose(wolf, 400, 0, true);
        };
        switch (state) {
        case W::Notice:
            noticing();
            break;
        case W::Chase:
            if (backedOff) {
                finishAndChoose(wolf, 3, 0, true, {{0, 1, 0}, {0, 1, 1}});
                ASSERT_EQ(wolf->backedOff, 1);
                finishAndChoose(wolf, 10, 0, true);
            } else {
                chasing();
            }
            break;
        case W::Threaten:
            chasing();
            finishAndChoose(wolf, 100, 0, true, {{0, 1, 0}});
            break;
        case W::Attack:
            // It bites (the even draw plays the clip).
            finishAndChoose(wolf, 3, 0, true, {{0, 1, 1}});
            break;
        case W::TerritoryEdge:
            chasing();
            finishAndChoose(wolf, 100, 1601, true);
            break;
        case W::GoHome:
            finishAndChoose(wolf, 100, 1700, true);
            break;
        case W::Dead:
            wolf->die();
            break;
        default:
            break;
        }
    };
    // Chasing on or turning to threaten is an even draw.
    route(W::Chase, false);
    wolf->distance = 100;
    wolf->fromHome = 0;
    nextRollIs(0, 1, 1);
    EXPECT_EQ(wolf->chooseState(), W::Chase);
    nextRollIs(0, 1, 0);
    EXPECT_EQ(wolf->chooseState(), W::Threaten);
    // The dead case comes last: a dead wolf chooses no more.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        route(c.from, c.backedOff != 0);
        ASSERT_EQ(wolf->currentState, c.from);
        ASSERT_EQ(wolf->backedOff, c.backedOff);
        // The wolf's walks that failed to reach its target count its attacks.
        for (int n = 0; n < c.attacks; ++n)
            wolf->resetAttacks(true);
        ASSERT_EQ(wolf->attackCount, c.attacks);
        wolf->distance = c.distance;
        wolf->fromHome = c.fromHome;
        wolf->sees = c.sees;
        EXPECT_EQ(wolf->chooseState(), c.next);
        EXPECT_EQ(wolf->nextState, c.next);
        EXPECT_EQ(wolf->targetInRange, c.distance < 5 ? 1 : 0);
    }
}

TEST_F(WolfCombatantTest, TheNoticeRangeComesFromTheRecordOr448WhichIsWrittenBack)
{
    npcTable[Wolf].sightRange = 0;
    WolfCombatant* wolf = adopt<WolfCombatant>();
    EXPECT_EQ(wolf->noticeRange, 448);
    EXPECT_EQ(npcTable[Wolf].sightRange, 448);
    npcTable[Wolf].sightRange = 700;
    wolf->resetCombatState();
    EXPECT_EQ(wolf->noticeRange, 700);
    EXPECT_EQ(wolf->homeRange, 1600);
    EXPECT_EQ(wolf->attackRange, 5);
    EXPECT_FLOAT_EQ(wolf->reach_, 52.5f);
}

TEST_F(WolfCombatantTest, AHitFromAfarWidensTheNoticeRangeFor20SecondsOnce)
{
    TestWolf* wolf = adopt<TestWolf>();
    Combatant* foe = combat.getCombatant(Foe);
    wolf->distance = 1000.0f;
    wolf->onDamaged(foe, 0, 5, 1, 0, 0);
    EXPECT_EQ(wolf->noticeRange, 1500);
    EXPECT_EQ(wolf->savedNoticeRange, 448);
    EXPECT_EQ(wolf->noticeWideningLeft, 20000);
    // A second hit within the time restarts it without widening again.
    wolf->combatStep(15000);
    EXPECT_EQ(wolf->noticeWideningLeft, 5000);
    wolf->distance = 2000.0f;
    wolf->onDamaged(foe, 0, 5, 1, 0, 0);
    EXPECT_EQ(wolf->noticeRange, 1500);
    EXPECT_EQ(wolf->noticeWideningLeft, 20000);
    wolf->combatStep(19999);
    EXPECT_EQ(wolf->noticeRange, 1500);
    wolf->combatStep(1);
    EXPECT_EQ(wolf->noticeWideningLeft, 0);
    EXPECT_EQ(wolf->noticeRange, 448);
    // Without an attacker the range grows four times; a near attacker never narrows it.
    wolf->onDamaged(nullptr, 0, 5, 1, 0, 0);
    EXPECT_EQ(wolf->noticeRange, 448 * 4);
    wolf->combatStep(20000);
    wolf->distance = 10.0f;
    wolf->onDamaged(foe, 0, 5, 1, 0, 0);
    EXPECT_EQ(wolf->noticeRange, 448);
}

TEST_F(WolfCombatantTest, AfterItsAttackLimitTheWolfRestsFiveSecondsAndNoticesAgain)
{
    TestWolf* wolf = adopt<TestWolf>();
    // It bites (and waits on the bite), and its four walks have failed.
    finishAndChoose(wolf, 3, 0, true, {{0, 1, 1}});
    ASSERT_EQ(wolf->currentState, WolfCombatant::Attack);
    ASSERT_EQ(wolf->waitDone, 0);
    for (int n = 0; n < wolf->maxAttacks; ++n)
        wolf->resetAttacks(true);
    ASSERT_EQ(tick, 1000u);
    wolf->combatStep(16);
    EXPECT_EQ(wolf->restDeadline, 6000u);
    tick = 5999;
    wolf->combatStep(16);
    EXPECT_EQ(wolf->attackCount, wolf->maxAttacks);
    tick = 6000;
    wolf->combatStep(16);
    EXPECT_EQ(wolf->restDeadline, 0u);
    EXPECT_EQ(wolf->attackCount, 0);
    // It notices its target again, and (its bite's wait long over) chooses on from there.
    EXPECT_EQ(wolf->previousState, WolfCombatant::Notice);
    EXPECT_EQ(wolf->currentState, WolfCombatant::Chase);
}

TEST_F(WolfCombatantTest, ABlockedBackOffStopsOneChoiceOnlyAndTheWolfFightsOn)
{
    constexpr int Biter = 62;
    ASSERT_TRUE(placeNpc(Biter, 2000, 3055, 0));
    npcs->onMapLoaded(*map);
    npcs->liveItem(Biter)->setTag(7); // a tagged body is no friend of the wolf
    combat.adoptCombatant(new Combatant(Biter));
    const bool registering = processTable().isRegistrationEnabled();
    processTable().setRegistrationEnabled(false);
    WolfMovementController controller;
    processTable().setRegistrationEnabled(registering);
    WalledBody body(npcs->liveItem(Wolf), controller);
    ASSERT_TRUE(body.bound());
    registerCombatantCallbacks();
    npcTable[Wolf].flags |= NPCFlag::BornHostile;
    auto* wolf = dynamic_cast<WolfCombatant*>(combat.createCombatant(Wolf));
    ASSERT_NE(wolf, nullptr);
    wolf->resetCombatState();
    ASSERT_LT(wolf->distanceTo(Biter, true, true), wolf->attackRange) << "the biter stands in bite range";

    // No bite (the first even draw), then the back-off (the second): into the wall.
    for (std::uint32_t seed = 1;; ++seed) {
        seedRandom15(seed);
        const bool bites = beast::chance(2);
        if (!bites && beast::chance(2)) {
            seedRandom15(seed);
            break;
        }
    }
    wolf->combatStep(16);
    ASSERT_EQ(wolf->currentState, WolfCombatant::Attack);
    ASSERT_EQ(wolf->target, Biter);
    movetest::runFrames(controller, 100);
    EXPECT_EQ(wolf->moveDone, 1) << "the blocked step ended";

    // Once its wait has run out the wolf chooses again: the biter still stands in reach.
    tick += 2001;
    for (int step = 0; step < 3; ++step)
        wolf->combatStep(16);
    EXPECT_EQ(wolf->previousState, WolfCombatant::Attack) << "a choice was made after the blocked step";
}

TEST_F(WolfCombatantTest, AHowlThatCannotPlayIsWaitedForAsLongAsAClip)
{
    TestWolf* wolf = adopt<TestWolf>();
    wolf->distance = 400.0f;
    wolf->combatStep(16);
    EXPECT_EQ(wolf->currentState, WolfCombatant::Notice);
    wolf->combatStep(16);
    EXPECT_EQ(wolf->currentState, WolfCombatant::Chase);
    // A howl that cannot play (this body has no animation controller) is not waited for; a pause
    // of a clip's length stands in for it.
    wolf->fromHome = 1700.0f;
    wolf->combatStep(16);
    EXPECT_EQ(wolf->currentState, WolfCombatant::TerritoryEdge);
    EXPECT_EQ(wolf->animationDone, 1);
    EXPECT_EQ(wolf->waitDone, 0);
    EXPECT_EQ(wolf->waitDuration, WolfCombatant::MissingClipMs);
}

TEST_F(WolfCombatantTest, AChaseThatReachedItsTargetBitesEvenAFewUnitsShortOfTheBiteRange)
{
    using W = WolfCombatant;
    // The chase walk ends where the wolf touches its target; its last stride can leave it just
    // outside the bite range, and a chase that reached the target counts as in reach.
    struct Case {
        const char* name;
        std::int32_t from;
        bool walkFailed;
        bool bites;
    };
    const Case cases[] = {
        {"chase reached the target", W::Chase, false, true},
        {"chase walk failed", W::Chase, true, false},
        {"a walk ended while threatening", W::Threaten, false, false},
    };
    TestWolf* wolf = adopt<TestWolf>();
    wolf->distance = 5.2f;
    for (const Case& c : cases) {
        // It notices its target and chases it (or, on the draw, turns to threaten it).
        wolf->resetCombatState();
        finishAndChoose(wolf, 400, 0, true);
        finishAndChoose(wolf, 400, 0, true);
        if (c.from == W::Threaten)
            finishAndChoose(wolf, 400, 0, true, {{0, 1, 0}});
        ASSERT_EQ(wolf->currentState, c.from) << c.name;
        finish(wolf);
        wolf->distance = 5.2f;
        wolf->resetAttacks(c.walkFailed);
        wolf->combatStep(16);
        EXPECT_EQ(wolf->currentState == W::Attack, c.bites) << c.name;
        EXPECT_EQ(wolf->targetInRange, c.bites ? 1 : 0) << c.name;
        // The arrival counts for the choice right after the walk only: back to the chase (turned
        // away, so no new walk starts), it is short.
        wolf->facing = false;
        finishAndChoose(wolf, 5.2f, 0, true, {{0, 1, 1}});
        wolf->facing = true;
        ASSERT_EQ(wolf->currentState, W::Chase) << c.name;
        EXPECT_NE(wolf->chooseState(), W::Attack) << c.name;
    }
}

TEST_F(WolfCombatantTest, WaitsRunOnTheTickAndTheTurnClipFollowsTheBearing)
{
    TestWolf* wolf = adopt<TestWolf>();
    // Idle with a wait: done only once the tick is past it.
    ASSERT_EQ(wolf->currentState, WolfCombatant::Idle);
    wolf->distance = 1000.0f;
    nextRollIs(0, 2, 1);
    wolf->actIdle();
    ASSERT_EQ(wolf->waitDone, 0);
    const std::uint32_t wait = wolf->waitDuration;
    EXPECT_GE(wait, 2000u);
    EXPECT_LE(wait, 3000u);
    tick += wait;
    wolf->updateIdle();
    EXPECT_EQ(wolf->waitDone, 0);
    tick += 1;
    wolf->updateIdle();
    EXPECT_EQ(wolf->waitDone, 1);

    // Facing +y (yaw 0): points around the wolf give the turn clips.
    const Vector3 at = wolf->position();
    struct Case {
        float dx, dy;
        std::int32_t clip;
    };
    for (const Case c : {Case{0, 100, -1}, Case{-100, 60, 950}, Case{-100, -100, 953}, Case{100, 60, 949},
                         Case{100, -100, 951}})
        EXPECT_EQ(wolf->turnAnimationFor(at + Vector3(c.dx, c.dy, 0)), c.clip) << c.dx << "," << c.dy;
}

TEST_F(WolfCombatantTest, TheFireballWolfBitesUnder15AndCastsFartherOnceWithItsFlag)
{
    using FireballWolf = Scripted<FireballWolfCombatant>;
    npcTable[Wolf].sightRange = 500;
    npcs->liveItem(Foe)->setTag(7); // a tagged body is no friend of the wolf
    FireballWolf* wolf = adopt<FireballWolf>();
    EXPECT_EQ(wolf->attackRange, 768);
    EXPECT_EQ(wolf->attackAnimation, 955);
    wolf->distance = 10.0f;
    wolf->attack();
    EXPECT_EQ(casts, 0);
    EXPECT_EQ(wolf->attackRange, 768);
    // Its spell goes only at a foe the combat system finds within its sight.
    wolf->distance = 600.0f;
    wolf->attack();
    EXPECT_EQ(casts, 0) << "beyond its sight range of 500";
    wolf->distance = 300.0f;
    wolf->attack();
    EXPECT_EQ(casts, 1);
    EXPECT_EQ(castSpellNumber, 15);
    EXPECT_EQ(npcTable[Wolf].mana, 1000);
    EXPECT_EQ(wolf->waitDuration, 4000u);
    // With item flag 0x4000 it casts once.
    Item* body = wolf->bodyItem();
    body->setFlagWord(body->flags() | FireballWolfCombatant::CastOnceFlag);
    wolf->attack();
    wolf->attack();
    EXPECT_EQ(casts, 2);
    EXPECT_EQ(wolf->castOnce, 1);
}

TEST_F(WolfCombatantTest, TheFreezeWolfCastsAtMostOncePer200000Ms)
{
    using FreezeWolf = Scripted<FreezeWolfCombatant>;
    npcTable[Wolf].sightRange = 500;
    npcs->liveItem(Foe)->setTag(7); // a tagged body is no friend of the wolf
    FreezeWolf* wolf = adopt<FreezeWolf>();
    wolf->distance = 600.0f;
    wolf->attack();
    EXPECT_EQ(casts, 0) << "beyond its sight range of 500";
    EXPECT_EQ(wolf->cooldownLeft, 0) << "no cast, no cooldown";
    wolf->distance = 300.0f;
    wolf->attack();
    EXPECT_EQ(casts, 1);
    EXPECT_EQ(castSpellNumber, 20);
    EXPECT_EQ(wolf->cooldownLeft, 200000);
    wolf->combatStep(16);
    EXPECT_EQ(wolf->spellReady, 0);
    tick += 199999;
    wolf->combatStep(16);
    wolf->attack();
    EXPECT_EQ(casts, 1);
    tick += 1;
    wolf->combatStep(16);
    EXPECT_EQ(wolf->spellReady, 1);
    wolf->attack();
    EXPECT_EQ(casts, 2);
}

TEST_F(WolfCombatantTest, TheTameWolfBitesOnlyOnceHurtAndASecondHitSendsItHome)
{
    using TameWolf = Scripted<TameWolfCombatant>;
    TameWolf* wolf = adopt<TameWolf>();
    EXPECT_EQ(wolf->mode, TameWolfCombatant::Calm);
    EXPECT_EQ(wolf->engaged, 1);
    for (std::uint32_t seed = 1; seed < 30; ++seed) {
        endClipAndMove(wolf);
        seedRandom15(seed);
        wolf->attack();
        EXPECT_NE(wolf->currentAnimation, WolfCombatant::BiteAnimation);
        EXPECT_EQ(wolf->backedOff, 0) << "a calm wolf never bites or backs off";
    }
    Combatant* foe = combat.getCombatant(Foe);
    wolf->onDamaged(foe, 0, 5, 1, 0, 0);
    EXPECT_EQ(wolf->mode, TameWolfCombatant::Roused);
    EXPECT_EQ(wolf->currentState, WolfCombatant::Idle);
    // Roused, the attack is the bite (a clip, a backing off or a short wait).
    nextRollIs(0, 1, 0);
    wolf->attack();
    EXPECT_EQ(wolf->waitDone, 0);
    wolf->onDamaged(foe, 0, 5, 1, 0, 0);
    EXPECT_EQ(wolf->currentState, WolfCombatant::GoHome);
}

TEST_F(WolfCombatantTest, TheRousedTameWolfsBiteKeepsTheBitesOwnWait)
{
    auto* wolf = adopt<Scripted<TameWolfCombatant>>();
    wolf->onDamaged(combat.getCombatant(Foe), 0, 5, 1, 0, 0);
    ASSERT_EQ(wolf->mode, TameWolfCombatant::Roused);
    bool bit = false, paused = false, backed = false;
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        endClipAndMove(wolf);
        seedRandom15(seed);
        wolf->attack();
        // The bite's clip waits 1200 ms, a backing off (a move; once only until its next
        // threat) 1000 to 2000, else a short 650.
        if (!wolf->moveDone) {
            EXPECT_FALSE(backed) << seed;
            backed = true;
            EXPECT_GE(wolf->waitDuration, 1000u) << seed;
            EXPECT_LE(wolf->waitDuration, 2000u) << seed;
        } else {
            EXPECT_TRUE(wolf->waitDuration == 1200u || wolf->waitDuration == 650u) << wolf->waitDuration;
            bit = bit || wolf->waitDuration == 1200u;
            paused = paused || wolf->waitDuration == 650u;
        }
    }
    EXPECT_TRUE(bit);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(backed);
}

TEST_F(WolfCombatantTest, RecordsRoundTripAndOldOrBadOnesLoadSafely)
{
    // Its sight is 900; a hit from afar widened it; it noticed, chased and bites, its clip running.
    npcTable[Wolf].sightRange = 900;
    TestWolf* wolf = adopt<TestWolf>();
    wolf->distance = 1000.0f;
    wolf->onDamaged(combat.getCombatant(Foe), 0, 5, 1, 0, 0);
    finishAndChoose(wolf, 400, 0, true);
    finishAndChoose(wolf, 400, 0, true);
    finishAndChoose(wolf, 3, 0, true, {{0, 1, 1}});
    ASSERT_EQ(wolf->previousState, WolfCombatant::Chase);
    ASSERT_EQ(wolf->currentState, WolfCombatant::Attack);
    ASSERT_EQ(wolf->waitDone, 0);
    ASSERT_EQ(wolf->savedNoticeRange, 900);
    ASSERT_GT(wolf->noticeRange, 900);
    ASSERT_GT(wolf->noticeWideningLeft, 0);
    ASSERT_LT(wolf->noticeWideningLeft, 20000);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    ASSERT_TRUE(wolf->save(file));
    const long size = std::ftell(file);

    WolfCombatant copy(Wolf);
    std::rewind(file);
    ASSERT_TRUE(copy.load(file));
    EXPECT_EQ(copy.previousState, WolfCombatant::Chase);
    EXPECT_EQ(copy.currentState, WolfCombatant::Attack);
    EXPECT_EQ(copy.noticeRange, wolf->noticeRange);
    EXPECT_EQ(copy.savedNoticeRange, 900);
    EXPECT_EQ(copy.noticeWideningLeft, wolf->noticeWideningLeft);
    EXPECT_EQ(copy.waitDone, 0);

    // Version 1: no done flags (they load set) and no widening words; a state outside the machine idles.
    std::rewind(file);
    const std::int32_t v1[] = {1, 99, WolfCombatant::Chase, -3, 5, 1600, 448};
    std::fwrite(v1, sizeof v1, 1, file);
    Combatant plain(Wolf);
    SaveStream::error = false;
    ASSERT_TRUE(plain.save(file));
    std::rewind(file);
    // Loaded into the copy of the biting wolf, whose wait runs.
    WolfCombatant& old = copy;
    ASSERT_EQ(old.waitDone, 0);
    ASSERT_TRUE(old.load(file));
    EXPECT_EQ(old.animationDone, 1);
    EXPECT_EQ(old.moveDone, 1);
    EXPECT_EQ(old.waitDone, 1);
    EXPECT_EQ(old.previousState, WolfCombatant::Idle);
    EXPECT_EQ(old.currentState, WolfCombatant::Chase);
    EXPECT_EQ(old.nextState, WolfCombatant::Idle);

    // A later version, and a record cut short, are refused.
    std::rewind(file);
    const std::int32_t v4 = 4;
    std::fwrite(&v4, sizeof v4, 1, file);
    std::rewind(file);
    SaveStream::error = false;
    EXPECT_FALSE(copy.load(file));
    std::FILE* cut = std::tmpfile();
    SaveStream::error = false;
    ASSERT_TRUE(wolf->save(cut));
    std::fflush(cut);
    ASSERT_EQ(ftruncate(fileno(cut), size - 10), 0);
    std::rewind(cut);
    EXPECT_FALSE(copy.load(cut));
    std::fclose(cut);
    std::fclose(file);
    SaveStream::error = false;
}

TEST_F(WolfCombatantTest, TheVariantsRecordsCarryTheirOwnWords)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    auto* tame = adopt<TameWolfCombatant>();
    tame->onDamaged(combat.getCombatant(Foe), 0, 5, 1, 0, 0);
    ASSERT_EQ(tame->mode, TameWolfCombatant::Roused);
    ASSERT_TRUE(tame->save(file));
    std::rewind(file);
    TameWolfCombatant tameCopy(Wolf);
    ASSERT_TRUE(tameCopy.load(file));
    EXPECT_EQ(tameCopy.mode, TameWolfCombatant::Roused);
    combat.reset();

    std::rewind(file);
    // The freeze wolf casts at a foe in its sight, and 195 s of its cooldown run.
    npcTable[Wolf].sightRange = 500;
    npcs->liveItem(Foe)->setTag(7);
    combat.adoptCombatant(new Combatant(Foe));
    auto* freeze = adopt<Scripted<FreezeWolfCombatant>>();
    freeze->distance = 300.0f;
    freeze->attack();
    ASSERT_EQ(casts, 1);
    tick += 195000;
    freeze->combatStep(16);
    ASSERT_EQ(freeze->cooldownLeft, 5000);
    ASSERT_TRUE(freeze->save(file));
    std::rewind(file);
    tick = 77777;
    FreezeWolfCombatant freezeCopy(Wolf);
    ASSERT_TRUE(freezeCopy.load(file));
    EXPECT_EQ(freezeCopy.cooldownLeft, 5000);
    EXPECT_EQ(freezeCopy.cooldownStart, 77777u);
    // The tame wolf loads only its version 1; the freeze wolf reads none above 2.
    std::rewind(file);
    EXPECT_FALSE(tameCopy.load(file));
    std::fclose(file);
    SaveStream::error = false;
}

TEST_F(WolfCombatantTest, TheFactoryMakesEachMemberForItsCreatureTypes)
{
    struct Case {
        int type;
        const char* name;
    };
    for (const Case c : {Case{25, "WolfCombatant"}, Case{26, "WolfCombatant"}, Case{27, "FireballWolfCombatant"},
                         Case{30, "TameWolfCombatant"}, Case{44, "FreezeWolfCombatant"}}) {
        std::unique_ptr<Combatant> made(buildCombatant(c.type, Wolf));
        EXPECT_NE(dynamic_cast<WolfCombatant*>(made.get()), nullptr) << c.type;
        EXPECT_STREQ(combatantClassName(c.type), c.name);
    }
}

} // namespace
