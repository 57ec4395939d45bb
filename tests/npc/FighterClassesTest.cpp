// The humanoid fighter classes as tables of their choices: the shield fighter's answers to an
// attack and its counter after a guard, the statue and trigger variants, the spellcaster's
// category weights and mana checks, the two-handed fighter's health classes, the staff fighter's
// parries, the archer's shot delays and retreats, the timid kind's controller settings, the
// skirmisher's modes, the brawler's fists, the factory rows and every class's record.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "motion/animation/AnimRequest.h"
#include "motion/movement/QOMovementCon.h"
#include "creatures/HumanoidMoveCon.h"
#include "creatures/humanoid/ArcherCombatant.h"
#include "creatures/humanoid/BrawlerCombatant.h"
#include "creatures/humanoid/ShieldFighterCombatant.h"
#include "creatures/humanoid/SkirmisherCombatant.h"
#include "creatures/humanoid/SpellcasterCombatant.h"
#include "creatures/humanoid/StaffFighterCombatant.h"
#include "creatures/humanoid/StatueFighterCombatant.h"
#include "creatures/humanoid/TriggerOnAvatarCombatant.h"
#include "creatures/humanoid/TwoHandedFighterCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantCallbacks.h"
#include "npc/CombatantFactory.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCRecord.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/npc/NpcWorld.h"
#include "tests/npc/PatchedReload.h"
#include "tests/npc/RandomRolls.h"
#include "tests/npc/WalledBody.h"
#include "world/ItemHandle.h"

namespace fighterclasses {

// Builds each fighter class on one body, faces it with a foe close by and another far off, and
// checks what it decides. Most tests create the fighter with make, then call its callbacks and
// combatStep by hand and read its action, its pending actionStep and its timers. Random decisions
// are forced with nextRollIs or run over seeds. Several tests replace static hooks such as the
// spell rows, the view check, the log sink or the controller lookup; these outlive a test and have
// to be put back. The last two tests check which class the factory builds for each type and how
// the saved records load.
constexpr int Fighter = 60;
constexpr int Foe = 61;
constexpr int FarFoe = 62;
constexpr int Sword = 1042;

// The fixture places the fighter, a near foe 46 units away along y and a far foe 600 units away,
// each with 500 hit points. Both foes have combatants from the start; the fighter gets its own in
// each test.
class FighterClassesTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Fighter, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Foe, 2000, 3046, 0));
        ASSERT_TRUE(placeNpc(FarFoe, 2000, 3600, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Fighter, Foe, FarFoe}) {
            // The current, maximum and base values are all 500, so each body starts unhurt and
            // health shares are easy to work out: 250 is a half.
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = npcTable[npc].baseMaxHitPoints = 500;
            npcTable[npc].creatureType = 38;
            npcTable[npc].sightRange = 1000;
        }
        npcs->liveItem(Foe)->setTag(7);
        npcs->liveItem(FarFoe)->setTag(7);
        combat.adoptCombatant(new HumanoidCombatant(FarFoe));
        foe = static_cast<HumanoidCombatant*>(combat.adoptCombatant(new HumanoidCombatant(Foe)));
    }
    void TearDown() override
    {
        // Processes are stopped first, then the combatants are released, and the world they stand
        // in goes last.
        processTable().killAll();
        combat.reset();
        NpcWorld::TearDown();
    }
    // Creates a T for the fighter's body, hands it to the combat system and engages it with the
    // near foe as its target. A second call in the same test puts another combatant on the same
    // body, so the test goes on with the new pointer and not the old one.
    template <typename T> T* make()
    {
        auto* made = static_cast<T*>(combat.adoptCombatant(new T(Fighter)));
        made->target = Foe;
        combat.engageCombatant(Fighter, false);
        return made;
    }

    CombatSystem combat;
    HumanoidCombatant* foe = nullptr;
};

// The answer depends on whether a swing is already under way. A free fighter gets pending action 3
// on rolls up to 30 and 4, a block, above that. One in mid-swing plans the block on rolls up to
// 70, and above 70 it carries on with its attack and plans nothing.
TEST_F(FighterClassesTest, AShieldFighterStrikesFirstOrGuardsByItsRollAndCountersWhenTheGuardEnds)
{
    auto* shield = make<ShieldFighterCombatant>();
    struct Case {
        bool attacking;
        int roll;
        std::int32_t pending;
        HumanoidAction action;
    };
    const Case cases[] = {
        {false, 30, 3, HumanoidAction::None},
        {false, 31, 4, HumanoidAction::None},
        {true, 70, 4, HumanoidAction::None},
        {true, 71, 0, HumanoidAction::Attack},
    };
    for (const Case& c : cases) {
        // The reset clears the action and the pending step left by the previous case.
        shield->resetCombatState();
        if (c.attacking)
            shield->attack();
        ASSERT_EQ(shield->isAttacking(), c.attacking);
        ASSERT_EQ(shield->actionStep, 0);
        nextRollIs(0, 100, c.roll);
        shield->onAttackedBy(foe);
        EXPECT_EQ(shield->actionStep, c.pending) << c.roll << " attacking " << c.attacking;
        EXPECT_EQ(shield->action, c.action) << c.roll;
    }
    shield->resetCombatState();
    shield->block();
    EXPECT_GE(shield->blockTimer, 700);
    EXPECT_LE(shield->blockTimer, 2000);
    // A step exactly as long as the time left is enough to end the guard, and its end sets
    // counterReady.
    shield->combatStep(static_cast<std::uint32_t>(shield->blockTimer));
    EXPECT_FALSE(shield->isBlocking());
    EXPECT_EQ(shield->counterReady, 1);
}

TEST_F(FighterClassesTest, APendingGuardIsRaisedWhenFreeAndEndsInTheCounterAttack)
{
    auto* shield = make<ShieldFighterCombatant>();
    shield->opponents.add(Foe);
    // Attacked while free, it means to guard.
    nextRollIs(0, 100, 31);
    shield->onAttackedBy(foe);
    ASSERT_EQ(shield->actionStep, static_cast<std::int32_t>(HumanoidAction::Block));
    // The attack above only stored the plan. The next step finds the fighter free and turns the
    // plan into a raised guard.
    shield->combatStep(16);
    ASSERT_TRUE(shield->isBlocking()) << "the pending block is carried out, not left standing";
    // One step does both things here: it runs the guard out and starts the blow that follows.
    shield->combatStep(static_cast<std::uint32_t>(shield->blockTimer));
    EXPECT_FALSE(shield->isBlocking());
    EXPECT_TRUE(shield->isAttacking()) << "the guard's end is followed by the counter";
    EXPECT_EQ(shield->counterReady, 1);
}

// A born-hostile shield guard whose guard ran out while a script held it keeps the counter-attack
// pending; saved then and loaded into a fresh combatant, as a load makes it, its next blow is still
// the counter. The pending counter was not in the record: the blow came as a plain attack.
TEST_F(FighterClassesTest, AShieldFighterSavedWithItsCounterPendingCountersAfterTheLoad)
{
    std::vector<std::string> log;
    const LogSink previous = setLogSink([&log](const char* text) { log.emplace_back(text); });
    npcTable[Fighter].flags |= NPCFlag::BornHostile | NPCFlag::Hostile;
    auto* shield = make<ShieldFighterCombatant>();
    nextRollIs(0, 100, 31);
    shield->onAttackedBy(foe);
    shield->combatStep(16);
    ASSERT_TRUE(shield->isBlocking());
    // The hold stops the fighter from acting but not its guard timer. The guard therefore runs out
    // during the hold and the counter stays pending, which is the state to be saved.
    npcTable[Fighter].flags |= NPCFlag::ScriptHeld;
    shield->combatStep(static_cast<std::uint32_t>(shield->blockTimer));
    ASSERT_FALSE(shield->isBlocking());
    ASSERT_FALSE(shield->isAttacking()) << "held, it does not counter yet";

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(shield->save(file));
    // The old combatant is destroyed before the load, so the pending counter can reach the new one
    // through the record alone.
    combat.destroyCombatant(Fighter);
    auto* loaded = static_cast<ShieldFighterCombatant*>(combat.adoptCombatant(new ShieldFighterCombatant(Fighter)));
    std::rewind(file);
    ASSERT_TRUE(loaded->load(file));
    std::fclose(file);
    // With the hold lifted and the fighter engaged again, a single step is enough for the pending
    // blow to start.
    npcTable[Fighter].flags &= ~NPCFlag::ScriptHeld;
    combat.engageCombatant(Fighter, false);
    loaded->combatStep(16);
    setLogSink(previous);
    EXPECT_TRUE(loaded->isAttacking());
    // isAttacking is true for a plain attack as well. The log line is what tells a counter from an
    // ordinary blow.
    EXPECT_NE(std::find(log.begin(), log.end(), "combat: NPC 60 counters NPC 61"), log.end())
        << "the loaded guard's blow was not its counter";
}

TEST_F(FighterClassesTest, TheSharedStepDrawsThenStrikesWithinReach)
{
    auto* shield = make<ShieldFighterCombatant>();
    ItemHandle sword(NpcWorld::make(*map->itemStore(), Sword, 2010, 3000)), second, third;
    ASSERT_TRUE(shield->wieldWeapon(sword, second, third));
    // A foe listed as an attacker makes the unarmed fighter spend its first step on drawing the
    // weapon.
    shield->attackers.add(Foe);
    shield->combatStep(16);
    EXPECT_EQ(shield->action, HumanoidAction::DrawWeapon);
    // No animation runs here, so the contact and the end of the draw are delivered by hand. After
    // both the fighter counts as armed.
    shield->onAnimContact(227, 255);
    shield->onAnimEnd(227);
    ASSERT_TRUE(shield->isArmed());
    shield->opponents.add(Foe);
    // One unit more than the measured distance puts the foe just inside the reach, wherever the
    // bodies stand.
    shield->weaponReach = shield->distanceTo(Foe, true, true) + 1.0f;
    // The blow need not come on the first step, so the fighter gets up to eight. Clearing the scan
    // cooldown lets each of them look for a foe again.
    for (int n = 0; n < 8 && shield->action != HumanoidAction::Attack; ++n) {
        shield->scanCooldown = 0;
        shield->combatStep(16);
    }
    EXPECT_EQ(shield->action, HumanoidAction::Attack);
}

// The statue passes through two stages, TurningToStone and Frozen. It leaves the second when two
// conditions hold together: the freeze time has run out and the statue is out of view.
TEST_F(FighterClassesTest, ADormantStatueTurnsToStoneStaysFrozenWhileSeenAndFightsOnOutOfView)
{
    // Static so that the hook's lambda, which captures nothing, can read it.
    static bool seen;
    seen = true;
    StatueFighterCombatant::visibleFromView = [](Item*) { return seen; };
    Item* body = npcs->liveItem(Fighter);
    body->setFlags(body->flags() | StatueFighterCombatant::DormantFlag);
    // The property is in seconds and the fighter counts in milliseconds, so 3 becomes the
    // freezeTime of 3000 checked below.
    body->setProperty(StatueFighterCombatant::FreezeSecondsProperty, 3);
    auto* statue = make<StatueFighterCombatant>();
    statue->resetCombatState();
    statue->target = Foe;
    // The body's flag and property are taken over by this step, so dormant and freezeTime are
    // checked after it.
    statue->combatStep(16);
    ASSERT_EQ(statue->dormant, 1);
    EXPECT_EQ(statue->freezeTime, 3000);
    statue->onDamaged(foe, 0, 0, 0, StatueFighterCombatant::PetrifyingKind, 0);
    EXPECT_EQ(static_cast<std::int32_t>(statue->action), StatueFighterCombatant::TurningToStone);
    // The loop of the stone animation moves the statue on to Frozen, and its stun of 3000 ms is in
    // place from then on.
    statue->onAnimLoop(StatueFighterCombatant::StoneAnimation, 0);
    EXPECT_EQ(static_cast<std::int32_t>(statue->action), StatueFighterCombatant::Frozen);
    EXPECT_EQ(statue->stunTime, 3000);
    EXPECT_FALSE(statue->isReadyToAttack());
    // This step uses up the whole stun. The short step after it shows that time alone does not
    // free a statue that is still seen.
    statue->combatStep(3000);
    statue->combatStep(16);
    EXPECT_EQ(static_cast<std::int32_t>(statue->action), StatueFighterCombatant::Frozen) << "the camera sees it";
    seen = false;
    statue->combatStep(16);
    EXPECT_EQ(statue->action, HumanoidAction::None);
    StatueFighterCombatant::visibleFromView = nullptr;

    // Without the flag it reacts to kind 11 as any humanoid.
    body->setFlags(body->flags() & ~StatueFighterCombatant::DormantFlag);
    // A new combatant is made because the flag on the body has changed, and the old one had
    // already read it.
    auto* awake = make<StatueFighterCombatant>();
    awake->resetCombatState();
    awake->combatStep(16);
    awake->onDamaged(foe, 0, 0, 0, StatueFighterCombatant::PetrifyingKind, 0);
    EXPECT_NE(static_cast<std::int32_t>(awake->action), StatueFighterCombatant::TurningToStone);
}

TEST_F(FighterClassesTest, ATriggerFighterRunsItsScriptsForTheAvatarInsteadOfFighting)
{
    static std::vector<int> scripts;
    scripts.clear();
    // The hook records the script number in place of running a script. The vector is static so
    // that the lambda can reach it without a capture.
    TriggerOnAvatarCombatant::runTrigger = [](Item*, int script) { scripts.push_back(script); };
    auto* guard = make<TriggerOnAvatarCombatant>();
    // Target 0 is the avatar, and noticing it runs script 1 once.
    guard->target = 0;
    guard->noticeTarget();
    EXPECT_EQ(scripts, std::vector<int>{1});
    TriggerOnAvatarCombatant::runTrigger = nullptr;
}

// Supplies five spell rows so that the test does not depend on the game's own table. In each row
// the first number is the spell, the second its category from 0 to 3 in the order attack, close,
// healing, escape, and the last its mana cost. Spells 3 and 11 share the attack category and
// differ in cost, 10 against 200.
struct SpellTable {
    static bool row(int spell, CreatureSpellRow& out)
    {
        // 3: an attack bolt; 5: a close blast; 7: a heal; 9: an escape (a place); 11: a dear bolt.
        switch (spell) {
        case 3: out = {3, 0, 0x10, 10, 20, 10}; return true;
        case 5: out = {5, 1, 0x2, 5, 15, 8}; return true;
        case 7: out = {7, 2, 0x10, 20, 30, 12}; return true;
        case 9: out = {9, 3, 0x4, 0, 0, 0}; return true;
        case 11: out = {11, 0, 0x10, 90, 99, 200}; return true;
        default: return false;
        }
    }
};

// The attack weight rises with the distance as a share of the sight range, while the close and
// escape weights fall with it. The healing weight is the share of health lost: 250 of 500 gives
// 0.5, and 100 of 500 gives 0.8. Without a sight range the distance weights are the same as at
// full range.
TEST_F(FighterClassesTest, SpellcasterWeightsFollowDistanceAndHealthAndItsSpellsTheirMana)
{
    CreatureSpellCaster::spellRow = SpellTable::row;
    Item* body = npcs->liveItem(Fighter);
    // Each bit stands for the spell of that number. Bit 0 is set as well, but spell 0 has no row,
    // so the lists have to be built without it.
    body->setProperty(SpellcasterCombatant::KnownSpellsLow, (1 << 3) | (1 << 5) | (1 << 7) | (1 << 9) | 1);
    auto* caster = make<SpellcasterCombatant>();
    caster->buildSpellLists();
    ASSERT_EQ(caster->lists[0].size(), 1u);
    ASSERT_EQ(caster->lists[3].size(), 1u);
    // The near foe stands within both reaches (distance 0); the far one 600 units off.
    const auto far = static_cast<std::uint16_t>(std::floor(caster->distanceTo(FarFoe, true, true)));
    // The distance was rounded down, so using it as the sight range puts the far foe at or just
    // past the limit, where the attack weight is 1.
    ASSERT_GT(far, 500);
    struct Case {
        const char* name;
        int target;
        int hitPoints;
        std::uint16_t sight;
        std::array<float, 4> weights; // attack, close, healing, escape
    };
    const Case cases[] = {
        {"at the sight range", FarFoe, 500, far, {1.0f, 0.0f, 0.0f, 0.0f}},
        {"at distance 0, half health", Foe, 250, 4000, {0.0f, 1.0f, 0.5f, 1.0f}},
        {"without a sight range", Foe, 100, 0, {1.0f, 0.0f, 0.8f, 0.0f}},
    };
    for (const Case& c : cases) {
        caster->target = c.target;
        npcTable[Fighter].hitPoints = static_cast<std::uint16_t>(c.hitPoints);
        npcTable[Fighter].sightRange = c.sight;
        const std::array<float, 4> w = caster->categoryWeights();
        for (int n = 0; n < 4; ++n)
            EXPECT_NEAR(w[static_cast<std::size_t>(n)], c.weights[static_cast<std::size_t>(n)], 1e-4f)
                << c.name << ", category " << n;
    }
    // With a base maximum of 0 there is no share of health to work out, so the healing weight is 0
    // and nothing is divided by zero.
    npcTable[Fighter].baseMaxHitPoints = 0;
    EXPECT_FLOAT_EQ(caster->categoryWeights()[SpellcasterCombatant::HealingSpells], 0.0f) << "no base maximum";

    // Mana: nothing affordable, nothing cast; a spell in effect keeps its category out.
    caster->target = FarFoe;
    npcTable[Fighter].sightRange = far;
    // Mana of 7 is below the costs 8, 10 and 12, which leaves the escape at cost 0.
    npcTable[Fighter].mana = 7;
    EXPECT_TRUE(caster->hasAffordableSpell()) << "the escape costs nothing";
    // The known spells become 3 and 11, both attacks. The lists are built from this property, so
    // they have to be rebuilt after the change.
    body->setProperty(SpellcasterCombatant::KnownSpellsLow, (1 << 3) | (1 << 11));
    caster->buildSpellLists();
    EXPECT_FALSE(caster->hasAffordableSpell());
    EXPECT_FALSE(caster->canCast());
    EXPECT_FALSE(caster->chooseSpell());
    // 100 covers the cost of spell 3 but not the 200 of spell 11, so the choice does not depend on
    // the draw.
    npcTable[Fighter].mana = 100;
    const SpellcasterCombatant::Choice bolt = caster->chooseSpell();
    ASSERT_TRUE(bolt);
    EXPECT_EQ(caster->lists[static_cast<std::size_t>(bolt.list)][static_cast<std::size_t>(bolt.index)].number, 3)
        << "the dear bolt costs more than the mana";
    // A 0 here marks a spell as in effect; it does not mean none. Both known spells are in
    // category 0, so blocking that category leaves nothing to choose.
    caster->inEffect[0] = 0;
    EXPECT_FALSE(caster->chooseSpell());
    CreatureSpellCaster::spellRow = nullptr;
}

// The skirmisher with its pending-action step within reach: carrying out the pending attack takes
// it, so the swing does not start again by itself once it ends (the foe may have gone meanwhile).
struct PendingSkirmisher : SkirmisherCombatant {
    using SkirmisherCombatant::SkirmisherCombatant;
    using SkirmisherCombatant::carryOut;
};

TEST_F(FighterClassesTest, APendingAttackIsTakenWhenItStarts)
{
    auto* fighter = make<PendingSkirmisher>();
    // The pending action is set by hand so that carryOut can be tested without the decision that
    // normally leads to it.
    fighter->actionStep = static_cast<std::int32_t>(HumanoidAction::Attack);
    fighter->carryOut(fighter->actionStep);
    EXPECT_EQ(fighter->action, HumanoidAction::Attack);
    EXPECT_EQ(fighter->actionStep, 0);
}

// A fighter knocked down lies stunned until its stun is over and its fall has looped, and then
// takes its pending get-up on its next step (left lying, its foes would swing at it for ever).
TEST_F(FighterClassesTest, AKnockedDownFighterOfEachClassGetsUpOnceItsStunIsOver)
{
    // The fighters are built through functions because they all use the same body: each one is
    // made when its turn comes, after the one before is done.
    const std::pair<const char*, std::function<HumanoidCombatant*()>> kinds[] = {
        {"shield", [this] { return make<ShieldFighterCombatant>(); }},
        {"two-handed", [this] { return make<TwoHandedFighterCombatant>(); }},
        {"staff", [this] { return make<StaffFighterCombatant>(); }},
        {"archer", [this] { return make<ArcherCombatant>(); }},
        {"skirmisher", [this] { return make<SkirmisherCombatant>(); }},
        {"spellcaster", [this] { return make<SpellcasterCombatant>(); }},
    };
    for (const auto& [name, makeFighter] : kinds) {
        HumanoidCombatant* fighter = makeFighter();
        fighter->opponents.add(Foe);
        ASSERT_TRUE(fighter->knockDown()) << name;
        // The stun lasts longer than 500 ms and is over by 1000. The loop marker after the first
        // half therefore changes nothing, and the one after the second half ends the fall.
        fighter->combatStep(500);
        fighter->onAnimLoop(HumanoidCombatant::knockDownAnimation, 0);
        EXPECT_EQ(fighter->action, HumanoidAction::KnockedDown) << name << ": still stunned";
        fighter->combatStep(500);
        fighter->onAnimLoop(HumanoidCombatant::knockDownAnimation, 0);
        ASSERT_EQ(fighter->action, HumanoidAction::None) << name;
        // The action is None again while the fighter still counts as stunned. That state lasts
        // until the get-up animation ends, so None alone does not mean that it is free to act.
        EXPECT_TRUE(fighter->isStunned()) << name << ": lying down";
        fighter->combatStep(16);
        EXPECT_EQ(fighter->action, HumanoidAction::GetUp) << name;
        // The pending get-up is cleared as it starts, so it does not run a second time.
        EXPECT_EQ(fighter->actionStep, 0) << name;
        fighter->onAnimEnd(HumanoidCombatant::getUpAnimation);
        EXPECT_FALSE(fighter->isStunned()) << name << ": up again";
    }
}

// The limits belong to the higher class: 50 of 100 is still class 2 and 15 of 100 still class 1,
// while 49 and 14 fall one lower. A base maximum of 0 gives class 0 without a division.
TEST_F(FighterClassesTest, ATwoHandedFighterChangesClassAtExactlyHalfAndFifteenPercent)
{
    auto* fighter = make<TwoHandedFighterCombatant>();
    struct Case {
        int hitPoints;
        int base;
        int healthClass;
    };
    for (const Case& c : {Case{50, 100, 2}, Case{49, 100, 1}, Case{15, 100, 1}, Case{14, 100, 0}, Case{50, 0, 0}}) {
        npcTable[Fighter].hitPoints = static_cast<std::uint16_t>(c.hitPoints);
        npcTable[Fighter].baseMaxHitPoints = static_cast<std::uint16_t>(c.base);
        EXPECT_EQ(fighter->healthClass(), c.healthClass) << c.hitPoints << "/" << c.base;
    }
}

// The game's two-footed controller, noting the steps it is asked for.
class StepNoting : public HumanoidMoveCon {
public:
    bool moveForward(std::int32_t a, std::int32_t r) override { return noted(FORWARD) && HumanoidMoveCon::moveForward(a, r); }
    bool moveBackward(std::int32_t a, std::int32_t r) override { return noted(BACKWARD) && HumanoidMoveCon::moveBackward(a, r); }
    bool moveLeft(std::int32_t a, std::int32_t r) override { return noted(LEFT) && HumanoidMoveCon::moveLeft(a, r); }
    bool moveRight(std::int32_t a, std::int32_t r) override { return noted(RIGHT) && HumanoidMoveCon::moveRight(a, r); }
    // Returns true so that the && in the overrides goes on to the real move. The request is thus
    // recorded even when the move itself is refused.
    bool noted(int movement)
    {
        steps.push_back(movement);
        return true;
    }
    std::vector<int> steps;
};

// The maneuver answers to how its last step ended. A blocked step back is followed by a step to
// the left, and a step that went through leads to a step back again, hence the alternating order
// expected below.
TEST_F(FighterClassesTest, ABadlyHurtTwoHandedFighterBacksOffUntilBlockedThenStepsAside)
{
    const bool registering = processTable().isRegistrationEnabled();
    processTable().setRegistrationEnabled(false);
    StepNoting controller;
    processTable().setRegistrationEnabled(registering);
    // Ties the test's controller to the fighter's body, so the fighter's move requests reach
    // StepNoting.
    WalledBody body(npcs->liveItem(Fighter), controller);
    ASSERT_TRUE(body.bound());
    // The end of a controller's step reaches the fighter through these callbacks. Without them it
    // would not learn that a step was blocked.
    registerCombatantCallbacks();
    // Creature type 15 makes the factory build the two-handed class, so this test uses
    // createCombatant in place of make.
    npcTable[Fighter].creatureType = 15;
    // 10 of 500 hit points is 2 percent, well below the 15 percent limit, which gives class 0.
    npcTable[Fighter].hitPoints = 10;
    auto* fighter = dynamic_cast<TwoHandedFighterCombatant*>(combat.createCombatant(Fighter));
    ASSERT_NE(fighter, nullptr);
    fighter->target = Foe;
    ASSERT_EQ(fighter->healthClass(), 0);
    ASSERT_LE(fighter->distanceTo(Foe, true, true), fighter->weaponReach) << "the foe stands within reach";

    // Each maneuver's step runs on the controller until it ends; the fighter hears how it ended.
    for (int n = 0; n < 4; ++n) {
        fighter->woundedManeuver();
        // Runs the controller long enough for the step to end, so the next maneuver starts with
        // the result known and no action under way.
        movetest::runFrames(controller, 100);
        EXPECT_EQ(fighter->action, HumanoidAction::None) << "step " << n << " ended";
    }
    using C = QOMovementCon;
    EXPECT_EQ(controller.steps, (std::vector<int>{C::BACKWARD, C::LEFT, C::BACKWARD, C::LEFT}))
        << "blocked behind, it steps left; a step that went through starts the cycle again";
}

// Both ends of the range guard: 26 and 75 parry, 25 and 76 do not.
TEST_F(FighterClassesTest, AStaffFighterParriesOnRollsFrom26To75WithinReachAndHitsTheStunnedWithAttack1)
{
    auto* staff = make<StaffFighterCombatant>();
    staff->weaponReach = staff->distanceTo(Foe, true, true) + 1.0f;
    for (const auto& [roll, guards] : {std::pair{25, false}, std::pair{26, true}, std::pair{75, true}, std::pair{76, false}}) {
        // A guard raised by the previous roll would still be up, so the action is cleared before
        // each attack.
        staff->action = HumanoidAction::None;
        nextRollIs(0, 100, roll);
        staff->onAttackedBy(foe);
        EXPECT_EQ(staff->isBlocking(), guards) << roll;
    }
    staff->action = HumanoidAction::None;
    // A negative reach puts any attacker out of range. The roll of 50 would parry, so the refusal
    // comes from the distance alone.
    staff->weaponReach = -1000.0f;
    nextRollIs(0, 100, 50);
    staff->onAttackedBy(foe);
    EXPECT_FALSE(staff->isBlocking()) << "an attacker out of reach";
    foe->stun(500);
    // Against a stunned foe each of the 19 seeds has to give attack 1, which shows that the choice
    // does not depend on the draw.
    for (std::uint32_t seed = 1; seed < 20; ++seed) {
        seedRandom15(seed);
        EXPECT_EQ(staff->chooseAttack(true), 1);
    }
}

// A gargoyle that keeps the animation requests it sends.
struct RequestKeepingGargoyle : GargoyleCombatant {
    using GargoyleCombatant::GargoyleCombatant;
    // Keeps the request and passes nothing on, so no animation has to exist for the test body.
    void requestAnimation(const AnimRequest& request) override { sent.push_back(request); }
    std::vector<AnimRequest> sent;
};

TEST_F(FighterClassesTest, AGargoylesBlowLocksBothBodyChannelsAndSwitchesItsLoopMarkersOff)
{
    auto* gargoyle = make<RequestKeepingGargoyle>();
    gargoyle->attack();
    ASSERT_EQ(gargoyle->sent.size(), 1u);
    const AnimRequest& blow = gargoyle->sent.back();
    EXPECT_EQ(blow.animationId, gargoyle->currentAnimation);
    // The mask of 3 picks out the two low lock bits; both have to be set, and the other bits are
    // left open.
    EXPECT_EQ(blow.lockFlags & 3u, 3u);
    EXPECT_EQ(blow.mask, 1u);
}

// An archer that notes where its retreats go.
struct RetreatingArcher : ArcherCombatant {
    using ArcherCombatant::ArcherCombatant;
    // Notes the target and the length and reports success, so the archer believes it is walking
    // while its position stays the same for the next seed.
    bool moveToPoint(const Vector3& point, float step, std::int32_t, bool, bool) override
    {
        walks.push_back(point);
        steps.push_back(step);
        return true;
    }
    std::vector<Vector3> walks;
    std::vector<float> steps;
};

// The delay grows in a straight line from 1000 to 5000 ms over the bow's range: half of 2000 units
// gives 3000. The length of a retreat is a draw from 256 to 640 divided by the attacks made plus
// one, so after three attacks it lies between 64 and 160.
TEST_F(FighterClassesTest, ArcherDelaysGrowWithRangeAndRetreatsSpreadAndShortenWithEachAttack)
{
    auto* archer = make<RetreatingArcher>();
    archer->bowRange = 2000.0f;
    EXPECT_EQ(archer->shotDelay(0.0f), 1000);
    EXPECT_EQ(archer->shotDelay(1000.0f), 3000);
    EXPECT_EQ(archer->shotDelay(2000.0f), 5000);
    archer->bowRange = 0.0f;
    EXPECT_EQ(archer->shotDelay(300.0f), 5000) << "no bow row: no division by zero";

    const Vector3 own = archer->position();
    // The vector from the foe to the archer. Its angle is straight away from the foe, and the
    // spread of each retreat is measured from it.
    const Vector3 away = own - foe->position();
    const float straight = std::atan2(away.y, away.x);
    struct Case {
        int attackCount;
        int maxAttacks;
        float widest;   // degrees off straight away
        float shortest, longest;
    };
    // The last case has maxAttacks 0, where no share of attacks can be worked out. The direction
    // is then open to the full 180 degrees.
    for (const Case& c : {Case{0, 4, 45.0f, 256.0f, 640.0f}, Case{3, 4, 144.0f, 64.0f, 160.0f}, Case{1, 0, 180.0f, 128.0f, 320.0f}}) {
        for (std::uint32_t seed = 1; seed < 30; ++seed) {
            // The attacks it has made so far end one by one.
            archer->resetAttacks(false);
            // resetAttacks(false) sets the count to 0 and each resetAttacks(true) adds one, as the
            // assertion below confirms.
            for (int n = 0; n < c.attackCount; ++n)
                archer->resetAttacks(true);
            ASSERT_EQ(archer->attackCount, c.attackCount);
            archer->maxAttacks = c.maxAttacks;
            seedRandom15(seed);
            archer->walks.clear();
            archer->steps.clear();
            archer->retreat();
            ASSERT_EQ(archer->walks.size(), 1u);
            const Vector3 way = archer->walks[0] - own;
            float off = std::fabs(std::atan2(way.y, way.x) - straight) * 180.0f / 3.14159265f;
            // The difference of two angles can come out above 180 degrees. An angle of 350 is
            // really 10 the other way, and this line folds it back.
            off = std::fmin(off, 360.0f - off);
            EXPECT_LE(off, c.widest + 0.5f) << c.attackCount << " seed " << seed;
            EXPECT_GE(archer->steps[0], c.shortest - 0.5f);
            EXPECT_LE(archer->steps[0], c.longest + 0.5f);
            EXPECT_NEAR(way.length(), archer->steps[0], 0.01f);
        }
    }
}

// At namespace scope so that the lookup's lambda, which captures nothing, can return it.
QOMovementCon* timidController = nullptr;

TEST_F(FighterClassesTest, ATimidResetKeepsItsControllerOutOfWaterWithAHeightToleranceOf32)
{
    // A controller made by the test, outside the process table.
    const bool registering = processTable().isRegistrationEnabled();
    processTable().setRegistrationEnabled(false);
    HumanoidMoveCon controller;
    processTable().setRegistrationEnabled(registering);
    timidController = &controller;
    // Only the fighter's body, recognised by its type, gets the test's controller. Other items get
    // none, so the foes cannot change its settings.
    QOMovementCon::setControllerLookup([](const ItemHandle& item) -> QOMovementCon* {
        return item.get() && item.get()->type() == Fighter ? timidController : nullptr;
    });
    auto* timid = make<TimidCombatant>();
    using C = QOMovementCon;
    struct Case {
        std::uint32_t before, after;
        float tolerance;
    };
    // Swim and TreadWater are taken away, AvoidWater is added, and other abilities such as Climb
    // stay as they were. The tolerance ends at the same constant whether it started above it or at
    // it.
    const Case cases[] = {
        {C::Swim | C::TreadWater, C::AvoidWater, 100.0f},
        {C::Climb | C::FallWalk, C::Climb | C::FallWalk | C::AvoidWater, 150.0f},
        {C::AvoidWater | C::Swim, C::AvoidWater, 32.0f},
    };
    // Its attacks run out, so it holds its ground at its next step.
    while (!timid->attacksExhausted())
        timid->resetAttacks(true);
    for (const Case& c : cases) {
        controller.setAbilities(c.before);
        controller.setHeightTolerance(c.tolerance);
        // With its attacks used up, the step sets holdGround, which gives the reset further down
        // something to clear.
        timid->fightStep();
        ASSERT_EQ(timid->holdGround, 1);
        // A timid never picks an attack; only a record (patched here: the attack index is the
        // record's eighth word) brings one.
        constexpr std::int32_t bowShot = 3;
        // Byte 28 is the start of the eighth 4-byte word. The reload also has to keep holdGround,
        // as the assertion after it checks.
        ASSERT_TRUE(reloadWithWordPatched(*timid, 28, bowShot));
        ASSERT_EQ(timid->attackIndex, 3);
        ASSERT_EQ(timid->holdGround, 1);
        timid->resetCombatState();
        EXPECT_EQ(controller.abilities(), c.after) << c.before;
        EXPECT_FLOAT_EQ(controller.heightTolerance(), TimidCombatant::HeightTolerance) << c.tolerance;
        EXPECT_EQ(timid->attackIndex, 0);
        EXPECT_EQ(timid->holdGround, 0);
    }
    // The controller is local to this test, so a lookup left in place would hand out a pointer to
    // an object that is gone.
    QOMovementCon::setControllerLookup(nullptr);
    timidController = nullptr;
}

// A skirmisher whose frames' count-down the test runs on its own.
struct CountingSkirmisher : SkirmisherCombatant {
    using SkirmisherCombatant::SkirmisherCombatant;
    using SkirmisherCombatant::countDown;
};

// The mode is drawn again only when its time is up, and each draw lasts 2000 to 4000 ms. About 160
// hovers are expected in 400 draws, and the bounds 120 and 210 leave room for chance.
TEST_F(FighterClassesTest, SkirmishersHoverAboutFourDrawsInTenAndBrawlersFightWithFists)
{
    auto* skirmisher = make<CountingSkirmisher>();
    int hovers = 0;
    seedRandom15(5);
    for (int draw = 0; draw < 400; ++draw) {
        // The last draw's time runs out.
        skirmisher->countDown(static_cast<std::uint32_t>(std::max(skirmisher->modeTimer, 0)));
        ASSERT_LE(skirmisher->modeTimer, 0);
        hovers += skirmisher->chooseMode() ? 1 : 0;
        EXPECT_GE(skirmisher->modeTimer, 2000);
        EXPECT_LE(skirmisher->modeTimer, 4000);
    }
    EXPECT_GT(hovers, 120);
    EXPECT_LT(hovers, 210);
    // A hover drawn with 100 ms of its time left holds, though a new draw would press.
    while (!skirmisher->hovering) {
        skirmisher->countDown(static_cast<std::uint32_t>(skirmisher->modeTimer));
        skirmisher->chooseMode();
    }
    // Leaves exactly 100 ms on the timer, so the present hover is still valid when the mode is
    // asked for.
    skirmisher->countDown(static_cast<std::uint32_t>(skirmisher->modeTimer - 100));
    ASSERT_EQ(skirmisher->modeTimer, 100);
    // A roll of 90 would end the hover if it were used. The answer of 1 shows that no new draw was
    // made.
    nextRollIs(0, 100, 90);
    EXPECT_EQ(skirmisher->chooseMode(), 1) << "a draw lasts its time";

    // Starts from a class other than 0 so that the change made by the reset can be seen.
    npcTable[Fighter].weaponClass = 2;
    auto* brawler = make<BrawlerCombatant>();
    brawler->resetCombatState();
    EXPECT_EQ(npcTable[Fighter].weaponClass, 0);
}

TEST(FighterFactory, EachHumanoidTypeGetsItsClass)
{
    struct Row {
        int type;
        const char* name;
        std::function<bool(Combatant*)> is;
    };
    // dynamic_cast also accepts classes derived from the one named, while the typeid rows demand
    // exactly that class. A row that uses typeid thus fails if the factory builds a subclass in
    // its place.
    const Row rows[] = {
        {9, "GargoyleCombatant", [](Combatant* c) { return dynamic_cast<GargoyleCombatant*>(c) != nullptr; }},
        {15, "TwoHandedFighterCombatant", [](Combatant* c) { return dynamic_cast<TwoHandedFighterCombatant*>(c) != nullptr; }},
        {34, "TimidCombatant", [](Combatant* c) { return dynamic_cast<TimidCombatant*>(c) != nullptr; }},
        {36, "SkirmisherCombatant", [](Combatant* c) { return dynamic_cast<SkirmisherCombatant*>(c) != nullptr; }},
        {38, "ArcherCombatant", [](Combatant* c) { return typeid(*c) == typeid(ArcherCombatant); }},
        {39, "SpellcasterCombatant", [](Combatant* c) { return typeid(*c) == typeid(SpellcasterCombatant); }},
        {40, "StaffFighterCombatant", [](Combatant* c) { return typeid(*c) == typeid(StaffFighterCombatant); }},
        {42, "ShieldFighterCombatant", [](Combatant* c) { return typeid(*c) == typeid(ShieldFighterCombatant); }},
        {49, "BrawlerCombatant", [](Combatant* c) { return typeid(*c) == typeid(BrawlerCombatant); }},
        {56, "WildSpellcasterCombatant", [](Combatant* c) { return dynamic_cast<WildSpellcasterCombatant*>(c) != nullptr; }},
        {57, "TriggerOnAvatarCombatant", [](Combatant* c) { return dynamic_cast<TriggerOnAvatarCombatant*>(c) != nullptr; }},
        {61, "BloodlessShieldFighterCombatant", [](Combatant* c) { return dynamic_cast<BloodlessShieldFighterCombatant*>(c) != nullptr; }},
        {62, "StatueFighterCombatant", [](Combatant* c) { return dynamic_cast<StatueFighterCombatant*>(c) != nullptr; }},
        {63, "BrawlerVariantCombatant", [](Combatant* c) { return dynamic_cast<BrawlerVariantCombatant*>(c) != nullptr; }},
    };
    for (const Row& r : rows) {
        // The factory's result is owned by the caller, and the unique_ptr deletes it at the end of
        // each row.
        std::unique_ptr<Combatant> built(buildCombatant(r.type, 9));
        EXPECT_TRUE(r.is(built.get())) << r.type;
        EXPECT_STREQ(combatantClassName(r.type), r.name);
    }
}

// Each record is written, read back into a second object, and then read again with its version
// word raised, which has to be refused.
TEST_F(FighterClassesTest, EveryClassRecordRoundTripsAndRefusesALaterVersionAndAShortRead)
{
    struct Row {
        const char* name;
        std::function<Combatant*()> make;
        // Counts the 4-byte version word itself and the fields after it. The shield fighter's 10
        // means that 6 bytes of its own follow the version.
        long versionFromEnd; // where the class's own version word starts, from the end
        std::int32_t later;
    };
    const Row rows[] = {
        {"shield", [] { return new ShieldFighterCombatant(Fighter); }, 10, 3},
        {"two-handed", [] { return new TwoHandedFighterCombatant(Fighter); }, 32, 2},
        {"staff", [] { return new StaffFighterCombatant(Fighter); }, 8, 2},
        {"gargoyle", [] { return new GargoyleCombatant(Fighter); }, 8, 2},
        {"archer", [] { return new ArcherCombatant(Fighter); }, 9, 2},
        {"skirmisher", [] { return new SkirmisherCombatant(Fighter); }, 12, 2},
    };
    for (const Row& r : rows) {
        std::unique_ptr<Combatant> original(r.make());
        std::FILE* file = std::tmpfile();
        ASSERT_TRUE(original->save(file)) << r.name;
        // The position right after saving is the size of the record, from which the place of the
        // version word is counted back.
        const long size = std::ftell(file);
        std::rewind(file);
        std::unique_ptr<Combatant> copy(r.make());
        EXPECT_TRUE(copy->load(file)) << r.name;
        std::fseek(file, size - r.versionFromEnd, SEEK_SET);
        // Only the class's own version word changes. The parts before it stay valid, so the
        // refusal has to come from the class's own check.
        std::fwrite(&r.later, 4, 1, file);
        std::rewind(file);
        EXPECT_FALSE(copy->load(file)) << r.name << ": a later version";
        std::vector<char> bytes(static_cast<std::size_t>(size - 1));
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::FILE* shortFile = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), shortFile);
        std::rewind(shortFile);
        EXPECT_FALSE(copy->load(shortFile)) << r.name << ": a short read";
        std::fclose(shortFile);
        std::fclose(file);
    }
}

} // namespace
