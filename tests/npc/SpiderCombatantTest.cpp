// The giant spider family: freezing only once the enemy moves, the web's flight, hold and fade on
// an injected tick, the phase spider's jumps, the small spider's ranges, the debug page and the
// controller's gaits and record.

#include "creatures/GiantSpiderCombatant.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "creatures/BeastSupport.h"
#include "creatures/SpiderMovementController.h"
#include "motion/animation/AnimRequest.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantFactory.h"
#include "npc/DamageInfo.h"
#include "npc/NPCRecord.h"
#include "tests/npc/CreatureWorld.h"
#include "tests/npc/NpcWorld.h"
#include "tests/npc/RandomRolls.h"
#include "tests/support/MemoryFile.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemGroupRegistry.h"

namespace spidercombat {

constexpr int Spider = 62;
constexpr int Foe = 63;

std::uint32_t tick = 0;

template <typename Base> struct Scripted : Base {
    using Base::Base;
    bool decideAction(bool, bool) override { return this->target != -1; }
    bool canSee(int) const override { return true; }
};

class SpiderCombatantTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Spider, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Foe, 2000, 3300, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Spider, Foe})
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
        npcTable[Spider].sightRange = 1200;
        foe = combat.adoptCombatant(new Combatant(Foe));
        tick = 1000;
        beast::tickSource = [] { return tick; };
        seedRandom15(5);
    }
    void TearDown() override
    {
        beast::tickSource = nullptr;
        processTable().killAll();
        combat.reset();
        NpcWorld::TearDown();
    }
    template <typename S> S* adopt()
    {
        auto* s = static_cast<S*>(combat.adoptCombatant(new S(Spider)));
        s->target = Foe;
        return s;
    }
    // A web shot now from above the spider straight at the foe 300 units north.
    static void launchWeb(GiantSpiderCombatant& spider)
    {
        spider.webStart = Vector3(2000, 3000, 60);
        spider.webAim = Vector3(2000, 3300, 64);
        spider.webDirection = Vector3(0, 1, 0);
        spider.webFlightLength = 300.0f;
        spider.webLaunchTime = tick;
        spider.webProjectile = createItemAt(GiantSpiderCombatant::FlyingWebType, WorldPoint(2000, 3000, 60),
                                            Quaternion::identity, 0);
    }
    void moveFoe(std::int32_t x, std::int32_t y) { ItemHandle(npcs->liveItem(Foe)).moveTo(WorldPoint(x, y, 0), false); }
    GiantSpiderCombatant* webbingSpider();
    bool roundTrip();
    // The hold keeps the foe frozen through 4500 ms from the catch and lets it go a millisecond later.
    void expectHoldEndsAfterItsTime(GiantSpiderCombatant& spider, std::uint32_t caught)
    {
        tick = caught + 4500;
        spider.holdWeb();
        EXPECT_EQ(foe->frozen, 1);
        tick = caught + 4501;
        spider.holdWeb();
        EXPECT_EQ(foe->frozen, 0);
        EXPECT_FALSE(spider.has(GiantSpiderCombatant::EnemyIsFrozen));
    }

    CombatSystem combat;
    Combatant* foe = nullptr;
};

// A spider beside its foe, facing it and seeing it, that records its clips. A clip request's
// start is milliseconds into the clip.
struct BitingSpider : GiantSpiderCombatant {
    using GiantSpiderCombatant::GiantSpiderCombatant;
    bool playClip(const beast::Clip& clip) override
    {
        clips.push_back(beast::request(clip));
        return true;
    }
    bool decideAction(bool, bool) override { return target != -1; }
    bool canSee(int) const override { return true; }
    bool isFacing(int, float) const override { return true; }
    float distanceTo(int, bool, bool) const override { return 40.0f; }
    std::vector<AnimRequest> clips;
};

TEST_F(SpiderCombatantTest, ABiteStarts150MsIntoItsClipSoThatItsBlowMarkerFires)
{
    auto* beast = adopt<BitingSpider>();
    beast->perceive();
    ASSERT_NE(beast->targetItem.get(), nullptr);
    beast->attack();
    ASSERT_EQ(beast->clips.size(), 1u);
    EXPECT_GE(beast->clips[0].animationId, 915);
    EXPECT_LE(beast->clips[0].animationId, 917);
    EXPECT_EQ(beast->clips[0].startTime, 150);
    EXPECT_EQ(beast->clips[0].callbacks[CallbackContact].index, beast::ContactCallback);
}

TEST_F(SpiderCombatantTest, ASpiderChoosesItsStateLateInTheTickCountsRange)
{
    tick = 0x90000000u;
    auto* spider = adopt<Scripted<GiantSpiderCombatant>>();
    moveFoe(2000, 3200); // within the attack range: a choice is due at once
    spider->combatStep(16);
    EXPECT_EQ(spider->state, GiantSpiderCombatant::Attack);
    EXPECT_GE(spider->nextDecisionTime, tick + 20000);
}

// A spider whose sight test always fails.
struct BlindSpider : GiantSpiderCombatant {
    using GiantSpiderCombatant::GiantSpiderCombatant;
    bool decideAction(bool, bool) override { return target != -1; }
    bool canSee(int) const override { return false; }
};

TEST_F(SpiderCombatantTest, AWebsWayIsTheSpidersOwnBodySweptToTheAimNotItsSight)
{
    auto* spider = adopt<BlindSpider>();
    spider->perceive();
    ASSERT_NE(spider->targetItem.get(), nullptr);
    // Nothing solid lies between: the web flies whatever the sight test says.
    EXPECT_TRUE(spider->shootWeb());
    EXPECT_NE(spider->webProjectile.get(), nullptr);
    EXPECT_NEAR(spider->webFlightLength, (spider->webAim - spider->webStart).length(), 0.01f);
}

TEST_F(SpiderCombatantTest, TheRangesOfEachMemberComeFromItsSightWord)
{
    struct Case {
        int type;
        float notice, web, attack, leash;
    };
    for (const Case c : {Case{23, 1200, 600, 300, 800}, Case{24, 1200, 0, 400, 800}, Case{52, 0, 0, 1200, 600}}) {
        std::unique_ptr<Combatant> made(buildCombatant(c.type, Spider));
        auto* spider = dynamic_cast<GiantSpiderCombatant*>(made.get());
        ASSERT_NE(spider, nullptr) << c.type;
        EXPECT_FLOAT_EQ(spider->noticeRange, c.notice) << c.type;
        EXPECT_FLOAT_EQ(spider->webRange, c.web) << c.type;
        EXPECT_NEAR(spider->attackRange, c.attack, 0.01f) << c.type;
        EXPECT_NEAR(spider->homeLeash, c.leash, 0.01f) << c.type;
        EXPECT_EQ(spider->engaged, 1);
        EXPECT_EQ(spider->maxAttacks, 1);
    }
}

TEST_F(SpiderCombatantTest, AnEnemyStandingStillDoesNotFreezeTheSpiderButAMoveOfMoreThan5Does)
{
    auto* spider = adopt<Scripted<GiantSpiderCombatant>>();
    spider->perceive();
    ASSERT_TRUE(spider->has(GiantSpiderCombatant::EnemyIsInNoticeRng));
    ASSERT_TRUE(spider->has(GiantSpiderCombatant::EnemyIsInWebRng));
    spider->perceive();
    EXPECT_FALSE(spider->has(GiantSpiderCombatant::EnemyMoved));
    EXPECT_FALSE(spider->has(GiantSpiderCombatant::EnemyEnteredWebRng)) << "only the first perception enters";
    spider->wanderState();
    EXPECT_FALSE(spider->has(GiantSpiderCombatant::Frozen));
    moveFoe(2000, 3295);
    spider->perceive();
    spider->wanderState();
    EXPECT_FALSE(spider->has(GiantSpiderCombatant::Frozen)) << "5 units is no move";
    moveFoe(2000, 3289);
    spider->perceive();
    EXPECT_TRUE(spider->has(GiantSpiderCombatant::EnemyMoved));
    EXPECT_TRUE(spider->has(GiantSpiderCombatant::EnemyApproaching));
    spider->wanderState();
    ASSERT_TRUE(spider->has(GiantSpiderCombatant::Frozen));
    EXPECT_GE(spider->actionTime, tick + 2000);
    EXPECT_LE(spider->actionTime, tick + 5000);
    // Freezing does not end the step: a spider beyond its leash still turns home.
    spider->drop(GiantSpiderCombatant::Frozen);
    spider->setState(GiantSpiderCombatant::Wander);
    const Vector3 home = spider->homePosition;
    const float leash = spider->homeLeash;
    spider->homeLeash = 50.0f;
    spider->homePosition = spider->position() + Vector3(200.0f, 0.0f, 0.0f);
    spider->scanThrottled = 1;
    moveFoe(2000, 3280);
    spider->perceive();
    spider->wanderState();
    EXPECT_EQ(spider->state, GiantSpiderCombatant::GoHome);
    spider->homePosition = home;
    spider->homeLeash = leash;
    // Entering the attack range asks for a choice at once: ATTACK.
    moveFoe(2000, 3400);
    spider->perceive();
    spider->nextDecisionTime = 5;
    moveFoe(2000, 3200);
    spider->perceive();
    EXPECT_TRUE(spider->has(GiantSpiderCombatant::EnemyEnteredAttackRng));
    EXPECT_EQ(spider->nextDecisionTime, 0u);
    EXPECT_EQ(spider->chooseState(), GiantSpiderCombatant::Attack);
}

TEST_F(SpiderCombatantTest, AWebHitHoldsItsPreyFor4500MsAndIsGoneAfter5000)
{
    auto* spider = adopt<Scripted<GiantSpiderCombatant>>();
    spider->perceive();
    launchWeb(*spider);
    ASSERT_NE(spider->webProjectile.get(), nullptr);
    tick += 100; // 70 units out
    spider->flyWeb();
    EXPECT_NE(spider->webProjectile.get(), nullptr);
    tick += 300; // 280 units: within 50 of the prey
    spider->flyWeb();
    EXPECT_EQ(spider->webProjectile.get(), nullptr);
    ASSERT_NE(spider->web.get(), nullptr);
    EXPECT_TRUE(spider->has(GiantSpiderCombatant::EnemyIsFrozen));
    EXPECT_EQ(foe->frozen, 1);
    EXPECT_EQ(spider->state, GiantSpiderCombatant::Attack);

    const std::uint32_t caught = spider->webHoldStart;
    expectHoldEndsAfterItsTime(*spider, caught);
    tick = caught + 4900;
    spider->holdWeb();
    EXPECT_NE(spider->web.get(), nullptr);
    tick = caught + 5000;
    spider->holdWeb();
    EXPECT_EQ(spider->web.get(), nullptr);
}

// The giant spider the game makes for creature type 23, its web shot at the web clip's marker and
// flown over the ticks of its combat steps until it holds the foe.
GiantSpiderCombatant* SpiderCombatantTest::webbingSpider()
{
    npcTable[Spider].creatureType = 23;
    npcTable[Spider].flags |= NPCFlag::BornHostile;
    npcTable[Foe].creatureType = 16; // the plain combatant
    npcs->liveItem(Foe)->setTag(7);
    auto* spider = dynamic_cast<GiantSpiderCombatant*>(combat.createCombatant(Spider));
    if (!spider)
        return nullptr;
    spider->onAnimContact(GiantSpiderCombatant::WebAnimation, 0);
    for (int step = 0; step < 100 && !foe->frozen; ++step) {
        spider->combatStep(16);
        tick += 16;
    }
    return spider;
}

// Saves the combat block of the shown bodies and loads it back as a load does, the combatants made
// anew (the web, an item of the map, goes with the old spider: a load brings it back with the map).
bool SpiderCombatantTest::roundTrip()
{
    for (int npc : {Spider, Foe})
        npcs->liveItem(npc)->setFlags(npcs->liveItem(npc)->flags() | Item::flagShown);
    testsupport::File file(std::tmpfile());
    SaveStreamScope scope(file.get());
    if (!combat.save(file.get()))
        return false;
    const testsupport::Bytes block = testsupport::contentsOf(file.get());
    combat.reset();
    testsupport::File saved = testsupport::fileWith(block);
    return combat.load(saved.get());
}

// Killed while its web holds the foe, the spider lets the foe go: the foe's combat steps and its
// body's controllers run again.
TEST_F(SpiderCombatantTest, ASpiderKilledDuringItsHoldLetsItsPreyGo)
{
    GiantSpiderCombatant* spider = webbingSpider();
    ASSERT_NE(spider, nullptr);
    ASSERT_EQ(foe->frozen, 1) << "the web holds the foe";
    ASSERT_TRUE(spider->has(GiantSpiderCombatant::EnemyIsFrozen));
    tick += 1000;
    DamageInfo blow;
    blow.target = Spider;
    blow.amount = 1000;
    ASSERT_TRUE(combat.applyDamage(blow));
    combat.update(16);
    EXPECT_EQ(combat.getCombatant(Spider), nullptr) << "the dead spider's combatant is gone";
    EXPECT_EQ(foe->frozen, 0);
    for (int step = 0; step < 50; ++step) {
        tick += 100;
        combat.update(100);
    }
    EXPECT_EQ(foe->frozen, 0) << "5 s after the spider died";
}

// A game saved and loaded during the hold holds the foe for the rest of its 4.5 s, then lets it go.
TEST_F(SpiderCombatantTest, AHoldSavedAndLoadedLastsItsTimeAndLetsThePreyGo)
{
    ASSERT_NE(webbingSpider(), nullptr);
    ASSERT_EQ(foe->frozen, 1);
    const std::uint32_t caught = dynamic_cast<GiantSpiderCombatant&>(*combat.getCombatant(Spider)).webHoldStart;
    tick = caught + 2000;
    ASSERT_TRUE(roundTrip());
    auto* spider = dynamic_cast<GiantSpiderCombatant*>(combat.getCombatant(Spider));
    foe = combat.getCombatant(Foe);
    ASSERT_TRUE(spider && foe);
    EXPECT_EQ(foe->frozen, 1);
    EXPECT_TRUE(spider->has(GiantSpiderCombatant::EnemyIsFrozen));
    expectHoldEndsAfterItsTime(*spider, caught);
}

TEST_F(SpiderCombatantTest, AWebThatMissesFadesOutOver128UnitsBeyondItsAim)
{
    auto* spider = adopt<Scripted<GiantSpiderCombatant>>();
    spider->perceive();
    spider->lastEnemyPosition = Vector3(2500, 3000, 0); // the prey stepped aside
    launchWeb(*spider);
    tick += static_cast<std::uint32_t>((300.0f + 127.0f) / GiantSpiderCombatant::WebSpeed);
    spider->flyWeb();
    EXPECT_NE(spider->webProjectile.get(), nullptr);
    EXPECT_EQ(spider->web.get(), nullptr);
    tick += static_cast<std::uint32_t>(2.0f / GiantSpiderCombatant::WebSpeed);
    spider->flyWeb();
    EXPECT_EQ(spider->webProjectile.get(), nullptr);
    EXPECT_EQ(foe->frozen, 0);
}

TEST_F(SpiderCombatantTest, APhaseSpiderJumpsAsideNearItsEnemyAndTowardItFarther)
{
    const Vector3 p(0, 0, 0);
    const Vector3 e(0, 100, 0);
    struct Case {
        float d;
        bool left;
        Vector3 goal;
    };
    for (const Case c : {Case{98, false, Vector3(0, 96, 0)}, Case{30, true, Vector3(100, 100, 0)},
                         Case{30, false, Vector3(-100, 100, 0)}}) {
        Vector3 goal;
        float heading = 0.0f;
        PhaseSpiderCombatant::jumpGoal(p, e, c.d, c.left, goal, heading);
        EXPECT_NEAR(goal.x, c.goal.x, 0.01f) << c.d << c.left;
        EXPECT_NEAR(goal.y, c.goal.y, 0.01f) << c.d << c.left;
        // It lands facing the enemy.
        const Vector3 toEnemy = e - goal;
        if (toEnemy.length() > 1.0f) {
            EXPECT_NEAR(heading, std::atan2(-toEnemy.x, toEnemy.y), 0.01f);
        }
    }
    // Being hit sends it jumping; it never shoots webs and chooses PHASE in its attack range.
    auto* spider = adopt<Scripted<PhaseSpiderCombatant>>();
    spider->perceive();
    EXPECT_EQ(spider->chooseState(), GiantSpiderCombatant::Phase);
    spider->onDamaged(foe, 0, 3, 1, 0, 0);
    EXPECT_EQ(spider->state, GiantSpiderCombatant::Phase);
}

TEST_F(SpiderCombatantTest, TheSmallSpiderOnlyBitesAndTheShownSpiderWritesTheDebugPage)
{
    auto* small = adopt<Scripted<SmallSpiderCombatant>>();
    small->perceive();
    EXPECT_FALSE(small->has(GiantSpiderCombatant::EnemyIsInNoticeRng));
    EXPECT_EQ(small->chooseState(), GiantSpiderCombatant::Attack);
    moveFoe(2000, 4300);
    small->perceive();
    EXPECT_EQ(small->chooseState(), GiantSpiderCombatant::Wander);

    MonoScreen& page = GiantSpiderCombatant::debugPage();
    page.open();
    moveFoe(2000, 3300);
    small->perceive();
    small->combatStep(16);
    EXPECT_EQ(GiantSpiderCombatant::shownSpider(), small);
    EXPECT_EQ(page.rowText(1).substr(48), "WANDER");
    EXPECT_EQ(page.rowText(2).substr(48), "  300");
    combat.reset();
    EXPECT_EQ(GiantSpiderCombatant::shownSpider(), nullptr);
    page.close();
}

TEST_F(SpiderCombatantTest, TheControllerHasThreeGaitsAndKeepsItsGaitInItsRecord)
{
    processTable().setRegistrationEnabled(false);
    SpiderMovementController con;
    processTable().setRegistrationEnabled(true);
    EXPECT_EQ(con.gait, SpiderMovementController::Creep);
    struct Case {
        void (SpiderMovementController::*set)();
        std::int32_t gait;
        float rate;
    };
    for (const Case c : {Case{&SpiderMovementController::runGait, 1, 4.712389f},
                         Case{&SpiderMovementController::walkGait, 0, 0.7853982f},
                         Case{&SpiderMovementController::creepGait, -1, 0.1745329f}}) {
        (con.*c.set)();
        EXPECT_EQ(con.gait, c.gait);
        EXPECT_FLOAT_EQ(con.turnRate(), c.rate);
    }
    con.runGait();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    ASSERT_EQ(con.save(file), 1);
    std::rewind(file);
    processTable().setRegistrationEnabled(false);
    SpiderMovementController copy;
    processTable().setRegistrationEnabled(true);
    ASSERT_EQ(copy.load(file), 1);
    EXPECT_EQ(copy.gait, SpiderMovementController::Run);
    std::fclose(file);
    SaveStream::error = false;
}

} // namespace

namespace spidercombat {

// A phase spider driving a controller the test places.
class PhaseJumpTest : public CreatureWorld<PhaseSpiderCombatant, SpiderMovementController> {};

TEST_F(PhaseJumpTest, AJumpTeleportsTheSpiderAQuarterTurnRoundItsEnemyAndLeavesAfterimages)
{
    ASSERT_NE(itemGroupRegistry, nullptr) << "the combat system keeps one";
    ItemGroupRegistry& registry = *itemGroupRegistry;
    creature->target = 0;
    creature->targetItem = ItemHandle(getNpcItem(0));
    const Vector3 enemy(2000.0f, 3100.0f, 300.0f);
    creature->lastEnemyPosition = enemy;
    nextRollIs(0, 1, 1);
    creature->phase();
    ASSERT_EQ(con->teleports, 1);
    const Vector3 at = con->getPositionRef();
    // 100 units off, a quarter turn round (to the left: heading + pi / 2).
    EXPECT_NEAR((at - enemy).length(), 100.0f, 0.5f);
    EXPECT_NEAR(at.y, enemy.y, 0.5f);
    EXPECT_EQ(creature->state, GiantSpiderCombatant::Attack);
    ASSERT_EQ(registry.groups().size(), 1u);
    // About 141 units jumped in steps of 20: eight afterimages, fading from the old place.
    EXPECT_EQ(registry.groups().front().items.size(), 8u);
    creature->targetItem = ItemHandle();
    creature->phase();
    EXPECT_EQ(creature->state, GiantSpiderCombatant::Wander);
}

} // namespace
