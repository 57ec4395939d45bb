// The daemon over the monster fixture, with an injected tick and recorded raisings: its states by
// the target's range band, going unseen and appearing, the guard of 8 s and of live servants, the
// Close chance after lost servants, the raise point, the leash and its factory rows.

#include "creatures/Daemon.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creatures/DaemonMovementController.h"
#include "creatures/Movesys.h"
#include "npc/CombatantFactory.h"
#include "npc/CreatureSpellCaster.h"
#include "tests/npc/MonsterWorld.h"
#include "world/ItemCreation.h"

namespace daemoncombat {

using namespace monsterworld;
constexpr int ServantNpc = 40;

struct RaiseCall {
    int spell;
    int targetType;
    std::uint32_t parameter;
    int animation;
    int callback;
};
std::vector<RaiseCall> raises;
struct DummySpell : Process {
    void run() override {}
};
DummySpell* dummySpell = nullptr;

class DaemonCombatantTest : public MonsterTestWorld<DaemonCombatant, DaemonMovementController> {
protected:
    void SetUp() override
    {
        MonsterTestWorld::SetUp();
        npcTable[ServantNpc].hitPoints = npcTable[ServantNpc].maxHitPoints = 40;
        processTable().setRegistrationEnabled(false);
        spell = std::make_unique<DummySpell>();
        processTable().setRegistrationEnabled(true);
        dummySpell = spell.get();
        raises.clear();
        // The raising spell is the test's: it answers a process and places the servant itself.
        CreatureSpellCaster::cast = [](Item*, int number, Item* target, std::uint32_t parameter, int animation,
                                       int callback) {
            raises.push_back({number, target ? target->type() : -1, parameter, animation, callback});
            CreatureCast made;
            made.spell = dummySpell;
            // One servant NPC: later raisings answer no creature.
            if (raises.size() == 1)
                made.created = createItemOfType(ServantNpc, WorldPoint(2100, 3100, 0), 0);
            return made;
        };
    }
    void TearDown() override
    {
        CreatureSpellCaster::cast = nullptr;
        dummySpell = nullptr;
        spell.reset();
        MonsterTestWorld::TearDown();
    }
    // Steps until the daemon is unseen at its post (materialised) with its target in sight.
    void materialise()
    {
        for (int n = 0; n < 40 && !monster->has(DaemonCombatant::Materialised); ++n)
            step();
        ASSERT_TRUE(monster->has(DaemonCombatant::Materialised));
    }
    bool invulnerable() const { return npcTable[Monster].flags & NPCFlag::Invulnerable; }
    // The daemon fights close with its target in sight; every raising it casts is recorded and
    // refused (it makes no creature).
    void fightCloseWithRaisingsRefused()
    {
        CreatureSpellCaster::cast = [](Item*, int number, Item* target, std::uint32_t parameter, int animation,
                                       int callback) {
            raises.push_back({number, target ? target->type() : -1, parameter, animation, callback});
            return CreatureCast{};
        };
        monster->chosen = Close;
        monster->setState(DaemonCombatant::Fighting);
        monster->flags |= DaemonCombatant::InSight;
    }

    std::unique_ptr<DummySpell> spell;
};

TEST_F(DaemonCombatantTest, TheTargetsRangeBandChoosesDormantWatchingOrFighting)
{
    EXPECT_FLOAT_EQ(monster->watchRange, 600.0f);
    EXPECT_NEAR(monster->fightRange, 400.0f, 0.01f);
    struct Row {
        int foe;
        int band;
        std::int32_t state;
    };
    for (const Row& row : {Row{-1, 0, DaemonCombatant::Dormant}, Row{Far, 0, DaemonCombatant::Dormant},
                           Row{Mid, 1, DaemonCombatant::Watching}, Row{Close, 2, DaemonCombatant::Fighting}}) {
        monster->setState(DaemonCombatant::Dormant);
        monster->chosen = row.foe;
        step();
        EXPECT_EQ(monster->rangeBand(), row.band) << row.foe;
        EXPECT_EQ(monster->state, row.state) << row.foe;
        EXPECT_EQ(monster->loggedState(), row.state);
    }
    // Once fighting, it keeps fighting a live target that backs off into the watch band.
    monster->chosen = Mid;
    step();
    EXPECT_EQ(monster->state, DaemonCombatant::Fighting);
}

TEST_F(DaemonCombatantTest, ItGoesUnseenAtItsPostThenAppearsAndIsGuardedEightSeconds)
{
    monster->chosen = Far;
    std::vector<int> levels;
    for (int n = 0; n < 12; ++n) {
        step(100);
        levels.push_back(getNpcItem(Monster)->getProperty(32));
    }
    // The first step starts it; then a quarter of each 100 ms step until the level passes 254.
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(levels[1], 25);
    EXPECT_EQ(levels[10], 250);
    EXPECT_EQ(levels[11], 255);
    EXPECT_TRUE(getNpcItem(Monster)->flags() & Item::flagHidden);
    EXPECT_TRUE(monster->has(DaemonCombatant::Materialised));
    EXPECT_TRUE(invulnerable());

    monster->chosen = Close;
    step();
    EXPECT_EQ(monster->state, DaemonCombatant::Fighting);
    EXPECT_TRUE(monster->has(DaemonCombatant::Appearing));
    const std::uint32_t appeared = monsterworld::tick;
    EXPECT_EQ(monster->guardUntil, appeared + 8000);
    // After the pause it threatens, then raises a servant; once that has fallen the guard lasts
    // to 8 s only.
    monsterworld::tick = appeared + 3001;
    monster->combatStep(16);
    EXPECT_EQ(monster->tactic, DaemonCombatant::Threaten);
    monster->combatStep(16);
    ASSERT_EQ(raises.size(), 1u);
    monsterworld::tick = appeared + 6500;
    monster->combatStep(16);
    EXPECT_EQ(monster->liveServants, 1);
    npcTable[ServantNpc].hitPoints = 0;
    monsterworld::tick = appeared + 7000;
    monster->combatStep(16);
    EXPECT_EQ(monster->lostServants, 1);
    EXPECT_TRUE(invulnerable()) << "within 8 s of appearing";
    monsterworld::tick = appeared + 8001;
    monster->combatStep(16);
    EXPECT_FALSE(invulnerable());
}

TEST_F(DaemonCombatantTest, ARaisingCastsSpell21AtAMarkerAndTheLiveServantKeepsItInvulnerable)
{
    monster->chosen = Close;
    monster->setState(DaemonCombatant::Fighting);
    monster->flags |= DaemonCombatant::InSight;
    monster->guardUntil = monsterworld::tick;
    step();
    ASSERT_EQ(raises.size(), 1u) << "no servant and no raising yet: Raise";
    EXPECT_EQ(raises[0].spell, 21);
    EXPECT_EQ(raises[0].targetType, DaemonCombatant::MarkerType);
    EXPECT_TRUE(raises[0].parameter == 47u << 16 || raises[0].parameter == 293u << 16);
    EXPECT_EQ(raises[0].animation, 805);
    EXPECT_EQ(raises[0].callback, 0);
    EXPECT_FALSE(monster->raiseMarker.get()) << "the marker goes once the spell has its point";
    EXPECT_EQ(monster->nextRaiseTime, monsterworld::tick + 30000);
    EXPECT_TRUE(invulnerable());
    for (int n = 0; n < 100; ++n)
        step(500);
    EXPECT_EQ(monster->liveServants, 1);
    EXPECT_TRUE(invulnerable()) << "long past the guard, while the servant lives";
    npcTable[ServantNpc].hitPoints = 0;
    step();
    EXPECT_FALSE(invulnerable());
}

TEST_F(DaemonCombatantTest, ARefusedRaisingIsTriedAgainOnlyAfterThirtySeconds)
{
    fightCloseWithRaisingsRefused();
    for (int n = 0; n < 290; ++n)
        step(100);
    EXPECT_EQ(raises.size(), 1u) << "the tactic runs at every step until the next decision";
    EXPECT_FALSE(monster->raiseMarker.get());
    for (int n = 0; n < 100 && raises.size() < 2; ++n)
        step(100);
    EXPECT_EQ(raises.size(), 2u);
}

// A fighting daemon saved after a refused raising and loaded into a new daemon (as a loaded game
// makes it) goes on with its fight: its state, tactic, guard and the raising's 30 s wait come back
// as time left, so it does not try again at once.
TEST_F(DaemonCombatantTest, ItsFightAndTheRaisingsWaitComeBackFromItsRecord)
{
    fightCloseWithRaisingsRefused();
    for (int n = 0; n < 10; ++n)
        step(100);
    ASSERT_EQ(raises.size(), 1u);
    const std::int32_t tactic = monster->tactic;
    const std::uint32_t raiseWait = monster->nextRaiseTime - monsterworld::tick;
    ASSERT_GT(raiseWait, 25000u);

    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(monster->save(file));
    std::rewind(file);
    monsterworld::tick += 5000;
    monster = static_cast<monsterworld::Steered<DaemonCombatant>*>(
        combat.adoptCombatant(new monsterworld::Steered<DaemonCombatant>(Monster)));
    const bool read = monster->load(file);
    std::fclose(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(monster->state, DaemonCombatant::Fighting);
    EXPECT_EQ(monster->tactic, tactic);
    EXPECT_TRUE(monster->has(DaemonCombatant::InSight));
    EXPECT_EQ(monster->nextRaiseTime, monsterworld::tick + raiseWait) << "the wait left at the save";

    monster->chosen = Close;
    for (int n = 0; n < static_cast<int>(raiseWait / 100) - 10; ++n)
        step(100);
    EXPECT_EQ(raises.size(), 1u) << "the loaded daemon tried again within the 30 s";
    for (int n = 0; n < 100 && raises.size() < 2; ++n)
        step(100);
    EXPECT_EQ(raises.size(), 2u);
}

// A loaded daemon's walk asks it whether to go on before the daemon's first step: it knows its post
// then, from its record, or from its body's home for a record of its own version 1 (which leaves
// the post out), and fights on instead of taking itself for lured past its leash.
TEST_F(DaemonCombatantTest, ALoadedDaemonKnowsItsPostBeforeItsFirstStep)
{
    for (const bool versionOne : {false, true}) {
        SCOPED_TRACE(versionOne ? "own version 1" : "current record");
        monster->chosen = Close;
        step();
        ASSERT_EQ(monster->state, DaemonCombatant::Fighting);
        const Vector3 post = monster->post;

        std::FILE* file = std::tmpfile();
        ASSERT_TRUE(monster->save(file));
        std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        if (versionOne) {
            // The same record as version 1 wrote it: the own version after the combatant's
            // record, and no post at the end.
            std::FILE* base = std::tmpfile();
            ASSERT_TRUE(monster->Combatant::save(base));
            const auto at = static_cast<std::size_t>(std::ftell(base));
            std::fclose(base);
            const std::int32_t one = 1;
            std::memcpy(bytes.data() + at, &one, sizeof one);
            bytes.resize(bytes.size() - 4 * sizeof(std::uint32_t));
        }
        file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        monster = static_cast<monsterworld::Steered<DaemonCombatant>*>(
            combat.adoptCombatant(new monsterworld::Steered<DaemonCombatant>(Monster)));
        const bool read = monster->load(file);
        std::fclose(file);
        ASSERT_TRUE(read);
        monster->chosen = Close;
        EXPECT_TRUE(monster->shouldPursue(nullptr));
        EXPECT_EQ(monster->state, DaemonCombatant::Fighting);
        EXPECT_FLOAT_EQ(monster->post.x, post.x);
        EXPECT_FLOAT_EQ(monster->post.y, post.y);
        EXPECT_FLOAT_EQ(monster->post.z, post.z);
    }
}

TEST_F(DaemonCombatantTest, AfterLostServantsEachDecisionClosesWithChanceNMinus2OverNMinus1)
{
    const Item* body = getNpcItem(Monster);
    ItemHandle a = createItemOfType(ServantNpc, body->getWorldPosition(), 0);
    ItemHandle b = createItemOfType(ServantNpc, body->getWorldPosition(), 0);
    monster->servants = {a, b};
    monster->countServants();
    ASSERT_EQ(monster->liveServants, 2);
    for (int lost : {2, 3, 4, 6}) {
        int closes = 0, raisesChosen = 0;
        constexpr int draws = 600;
        seedRandom15(11);
        for (int n = 0; n < draws; ++n) {
            monster->lostServants = lost;
            monster->tactic = DaemonCombatant::Circle;
            monster->chooseTactic();
            closes += monster->tactic == DaemonCombatant::Close;
            raisesChosen += monster->tactic == DaemonCombatant::Raise;
        }
        const double expected = lost > 2 ? double(lost - 2) / double(lost - 1) : 0.0;
        EXPECT_NEAR(double(closes) / draws, expected, 0.06) << lost;
        EXPECT_EQ(raisesChosen, 0) << "both servants live";
    }
    // With one servant alive, Raise comes once 30 s have passed since the last raising.
    npcTable[ServantNpc].hitPoints = 40;
    monster->servants = {a, ItemHandle()};
    monster->countServants();
    monster->lostServants = 0;
    monster->nextRaiseTime = monsterworld::tick + 30000;
    monster->chooseTactic();
    EXPECT_NE(monster->tactic, DaemonCombatant::Raise);
    monsterworld::tick += 30001;
    monster->chooseTactic();
    EXPECT_EQ(monster->tactic, DaemonCombatant::Raise);
}

TEST_F(DaemonCombatantTest, TheRaisePointIsTheMidpointElseASidePointThatStands)
{
    con->setYaw(0.0f);
    Vector3 found;
    ASSERT_TRUE(con->findRaisePoint(Vector3(2000.0f, 3400.0f, 0.0f), found));
    EXPECT_NEAR(found.x, 2000.0f, 0.01f);
    EXPECT_NEAR(found.y, 3200.0f, 0.01f);
    // The midpoint refused: 200 units to the side, d = 200 ahead (turned by the yaw).
    con->refuse = [](const Vector3& p) { return std::fabs(p.x - 2000.0f) < 1.0f; };
    ASSERT_TRUE(con->findRaisePoint(Vector3(2000.0f, 3400.0f, 0.0f), found));
    EXPECT_NEAR(found.x, 2200.0f, 0.01f);
    EXPECT_NEAR(found.y, 3200.0f, 0.01f);
    con->refuse = [](const Vector3&) { return true; };
    EXPECT_FALSE(con->findRaisePoint(Vector3(2000.0f, 3400.0f, 0.0f), found));
}

TEST_F(DaemonCombatantTest, LuredPastItsLeashItVanishesAndIsPutBackAtItsPost)
{
    monster->chosen = Close;
    step();
    ASSERT_EQ(monster->state, DaemonCombatant::Fighting);
    // The post lies 1000 units behind: farther than the leash of 600.
    monster->post = Vector3(2000.0f, 2000.0f, 0.0f);
    EXPECT_FALSE(monster->shouldPursue(nullptr));
    EXPECT_EQ(monster->state, DaemonCombatant::Returning);
    EXPECT_TRUE(monster->has(DaemonCombatant::Materialising));
    for (int n = 0; n < 40 && monster->state == DaemonCombatant::Returning; ++n)
        step();
    EXPECT_EQ(con->cacheIns, 1);
    EXPECT_FLOAT_EQ(con->cachedAt.y, 2000.0f);
    EXPECT_EQ(monster->state, DaemonCombatant::Dormant);
}

TEST_F(DaemonCombatantTest, AConjuredDaemonFightsFromTheStartAndKeepsClosing)
{
    getNpcItem(Monster)->setFlags(getNpcItem(Monster)->flags() | DaemonCombatant::ConjuredItemFlag);
    auto* conjured = static_cast<Steered<DaemonCombatant>*>(combat.adoptCombatant(new Steered<DaemonCombatant>(Monster)));
    EXPECT_EQ(conjured->state, DaemonCombatant::Fighting);
    EXPECT_EQ(conjured->tactic, DaemonCombatant::Close);
    conjured->chosen = Far;
    for (int n = 0; n < 30; ++n)
        conjured->combatStep(100);
    EXPECT_EQ(conjured->state, DaemonCombatant::Fighting) << "no watch band, post or leash";
    EXPECT_EQ(conjured->tactic, DaemonCombatant::Close);
    EXPECT_EQ(getNpcItem(Monster)->getProperty(32), 0) << "never goes unseen";
}

TEST(DaemonFactory, TypesFiveAndThirtyOneBuildTheDaemon)
{
    EXPECT_STREQ(combatantClassName(5), "DaemonCombatant");
    EXPECT_STREQ(movesysClassName(31), "DaemonMovementController");
    processTable().setRegistrationEnabled(false);
    DaemonMovementController controller;
    processTable().setRegistrationEnabled(true);
    controller.setDefaultTravelAnimations();
    EXPECT_EQ(controller.getProcType(), 183);
    EXPECT_EQ(controller.abilities() & 0x104u, 0x104u);
    EXPECT_EQ(controller.travelAnimation(QOMovementCon::WALK, QOMovementCon::STEEP), 790);
    EXPECT_EQ(controller.travelAnimation(QOMovementCon::WALK, QOMovementCon::BACKWARD), -1);
}

} // namespace
