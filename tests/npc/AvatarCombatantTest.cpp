// The avatar's combatant driven as the control input and the animation markers would drive it:
// requests filed and carried out at the next combat step, attack chains held open on an injected
// clock, a weapon swap deferred while drawn, self-damage, magic resistance, spell aiming and its
// save record.

#include "npc/AvatarCombatant.h"
#include "npc/ArmourTable.h"
#include "npc/AvatarDeathProcess.h"

#include "creatures/AvatarMovementCon.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "core/Random.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantFactory.h"
#include "npc/CombatSystemQueries.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/DamageInfo.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "tests/npc/NpcWorld.h"
#include "tests/support/StandInAvatarCombatServices.h"
#include "world/ItemHandle.h"

namespace avatarcombat {

// The avatar's combatant on a body the NPC world places (NPC 0's body is the game's own).
constexpr int Avatar = 20;
// The foe starts 46 units from the avatar along y (3046 against 3000). The pitch test uses that
// distance in its expected angle, and the search for a combatant ahead relies on the foe standing
// beyond the avatar.
constexpr int Foe = 22;
constexpr int Sword = 1042; // class 1: draw 227, put away 232
constexpr int Axe = 2640;   // class 2
constexpr int Shield = 755;
constexpr int MagicShield = 4936;

using Services = testsupport::StandInAvatarCombatServices;
std::vector<Services::SwapCall>& swapCalls = Services::swapCalls;
bool& castLock = Services::castLock;
constexpr auto recordSwap = &Services::recordSwap;

class AvatarCombatantTest : public NpcWorld {
protected:
    void SetUp() override
    {
        // The base world must exist before the NPCs can be placed, and both are placed before
        // onMapLoaded, because the lines after it fetch their live bodies. The combatant is built
        // last, once its NPC's record is filled in.
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Avatar, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Foe, 2000, 3046, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Avatar, Foe})
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
        npcTable[Avatar].creatureType = 0;
        npcTable[Foe].creatureType = 38;
        npcs->liveItem(Foe)->setTag(7);
        avatar = static_cast<AvatarCombatant*>(combat.adoptCombatant(buildCombatant(0, Avatar)));
        // A fixed seed makes the random draws the same on every run, which the one-in-five spell
        // casts further down depend on to stay repeatable.
        seedRandom(5);
        Services::install();
        // The sink captures this fixture, so it must be taken out again before the fixture is
        // destroyed. The earlier sink is kept for that purpose.
        previousSink = setLogSink([this](const char* text) { log.emplace_back(text); });
    }
    void TearDown() override
    {
        // Undo in the opposite direction to SetUp: the log sink and the shared services first,
        // then the combatants, and the world last, so that combat is reset while the NPCs and
        // items it works on still exist.
        setLogSink(previousSink);
        AvatarCombatant::services = {};
        combat.reset();
        NpcWorld::TearDown();
    }

    Item* item(int type) { return make(*map->itemStore(), type, 2010, 3000); }
    // Wields the weapon and runs its draw to the end.
    void drawn(int type)
    {
        // With the weapon put away, requestWield equips it at once and leaves deferred false; the
        // weapon then sits in its class's stow slot. The other two handles stay empty. The helper
        // returns void because the ASSERT macros need a plain return, and a failed one leaves this
        // helper, not the calling test.
        ItemHandle weapon(item(type)), second, third;
        bool deferred = false;
        ASSERT_TRUE(avatar->requestWield(weapon, second, third, deferred));
        ASSERT_FALSE(deferred);
        WeaponClassInfo info{};
        ASSERT_TRUE(getWeaponClassInfo(npcTable[Avatar].weaponClass, info));
        ASSERT_NE(npcTable[Avatar].getEquipped(info.stowSlot), nullptr);
        // toggleWeapon starts the draw immediately, without waiting for a combat step. The contact
        // marker is raised before the end marker, the order in which a playing animation would
        // reach them, and the end brings the action back to None.
        avatar->toggleWeapon();
        ASSERT_EQ(avatar->action, HumanoidAction::DrawWeapon);
        const int animation = avatar->currentAnimation;
        avatar->onAnimContact(animation, 255);
        avatar->onAnimEnd(animation);
        ASSERT_EQ(avatar->action, HumanoidAction::None);
        ASSERT_TRUE(avatar->isWeaponDrawn());
    }
    // Starts attack index 0 and brings its animation to the loop marker.
    void attackToLoop()
    {
        // requestAttack merely files the attack in actionStep; the combat step after it turns the
        // request into the Attack action. The loop marker then stores LoopReached in actionStep,
        // and the next combat step is what opens the combo window. Tests that use this helper
        // therefore still have to step once more.
        avatar->requestAttack(0);
        avatar->combatStep(16);
        ASSERT_EQ(avatar->action, HumanoidAction::Attack);
        avatar->onAnimLoop(avatar->currentAnimation, 0);
        ASSERT_EQ(avatar->actionStep, AvatarRequest::LoopReached);
    }
    // Whole lines are compared, not parts of them. That lets a test tell "avatar: attack 0" from
    // "avatar: attack 0 refused".
    bool logged(const std::string& line) const
    {
        for (const std::string& l : log)
            if (l == line)
                return true;
        return false;
    }

    CombatSystem combat;
    AvatarCombatant* avatar = nullptr;
    std::vector<std::string> log;
    LogSink previousSink;
};

// The state is read straight after adoption, before any combat step, so these are the values the
// combatant is built with. A spellId of -1 means no spell, the same value that cancelling an aim
// puts back.
TEST_F(AvatarCombatantTest, TheAvatarsTypeMakesTheAvatarCombatantEngagedAtOnce)
{
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->engaged, 1);
    EXPECT_EQ(avatar->spellId, -1);
    EXPECT_EQ(avatar->pendingCallbackValue, -1);
    EXPECT_NE(dynamic_cast<AvatarCombatant*>(avatar), nullptr);
}

// The first step after the loop marker opens the window and sets the timer to 2000 without taking
// its own 16 off. A further 1999 leaves 1, so the window is still open; one more brings it to 0
// and the attack goes on to its release.
TEST_F(AvatarCombatantTest, AnAttackChainEndsTheHoldAfterTheLoopMarkerOrWhenTheButtonIsReleased)
{
    drawn(Sword);
    struct Case {
        const char* name;
        std::vector<std::uint32_t> steps; // frame steps after the loop marker
        bool release;                     // the button released after the first step
        HumanoidAction expected;
    };
    const Case cases[] = {
        {"held, inside the window", {16, 1999}, false, AvatarAction::ComboWindow},
        {"held, the window runs out", {16, 1999, 1}, false, AvatarAction::AttackRelease},
        {"released", {16}, true, AvatarAction::AttackRelease},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case finishes with the window still open, and an open window refuses a new
        // attack. Action and request are cleared by hand so that every case starts from rest.
        avatar->action = HumanoidAction::None;
        avatar->actionStep = 0;
        attackToLoop();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            avatar->combatStep(c.steps[i]);
            if (i == 0) {
                ASSERT_EQ(avatar->action, AvatarAction::ComboWindow);
                EXPECT_EQ(avatar->comboTimer, 2000);
                // Letting go of the button is reported through continueAttack, which ends the
                // hold. It takes effect at the next combat step, hence the extra step here, since
                // this case lists only one.
                if (c.release) {
                    EXPECT_TRUE(avatar->continueAttack());
                    avatar->combatStep(16);
                }
            }
        }
        EXPECT_EQ(avatar->action, c.expected);
        // isAttacking is false while the window is held open and true again once the release
        // animation plays, so it can't be used to ask whether a chain is still in progress.
        EXPECT_EQ(avatar->isAttacking(), c.expected == AvatarAction::AttackRelease);
        if (c.expected == AvatarAction::AttackRelease) {
            avatar->onAnimEnd(avatar->currentAnimation);
            EXPECT_EQ(avatar->action, HumanoidAction::None);
        }
    }
    EXPECT_TRUE(logged("avatar: attack 0"));
}

TEST_F(AvatarCombatantTest, AnAttackRequestedAsTheChainPlaysOutRunsAfterItsEndAndAReleaseDropsIt)
{
    drawn(Sword);
    attackToLoop();
    avatar->combatStep(16);
    ASSERT_EQ(avatar->action, AvatarAction::ComboWindow);
    // The window holds no second request; once released one is queued for after the end.
    EXPECT_FALSE(avatar->requestAttack(2));
    // Leaving the window takes a release and a step. From then on a single request is accepted, it
    // outlives the end of the release animation, and the following combat step starts it as attack
    // 2.
    EXPECT_TRUE(avatar->continueAttack());
    avatar->combatStep(16);
    ASSERT_EQ(avatar->action, AvatarAction::AttackRelease);
    EXPECT_TRUE(avatar->requestAttack(2));
    avatar->onAnimEnd(avatar->currentAnimation);
    avatar->combatStep(16);
    EXPECT_EQ(avatar->action, HumanoidAction::Attack);
    EXPECT_EQ(avatar->attackIndex, 2);
    EXPECT_TRUE(logged("avatar: attack 2"));

    // A release while attacking with a queued attack drops the queued one.
    EXPECT_TRUE(avatar->requestAttack(1));
    EXPECT_TRUE(avatar->continueAttack());
    // actionStep holds the one pending request, so 0 shows that nothing is queued. The attack
    // already playing is not what gets dropped.
    EXPECT_EQ(avatar->actionStep, 0);
}

// The stagger makes requestAttack refuse on the spot instead of filing the attack for later.
// Nothing is left in actionStep, so the combat step that follows has no attack to start.
TEST_F(AvatarCombatantTest, AnAttackRequestedWhileStaggeringIsRefusedAndLoggedAsRefused)
{
    drawn(Sword);
    Combatant* foe = combat.adoptCombatant(buildCombatant(38, Foe));
    ASSERT_NE(foe, nullptr);
    avatar->onDamaged(foe, 0, 10, 1, 0, 0);
    ASSERT_EQ(avatar->action, HumanoidAction::Stagger);
    EXPECT_FALSE(avatar->requestAttack(0));
    EXPECT_EQ(avatar->actionStep, 0);
    avatar->combatStep(16);
    EXPECT_FALSE(avatar->isAttacking());
    EXPECT_TRUE(logged("avatar: attack 0 refused"));
    EXPECT_FALSE(logged("avatar: attack 0"));
}

TEST_F(AvatarCombatantTest, AOneHandedFourthAttackNeedsAShield)
{
    // A one-handed weapon's fourth attack needs a shield.
    drawn(Sword);
    // Attack indices count from 0, so index 3 is the fourth attack. The refusal comes at filing
    // time and leaves no request behind; once a shield is in its slot, the same call is accepted
    // without drawing the weapon again.
    EXPECT_FALSE(avatar->requestAttack(3));
    EXPECT_TRUE(logged("avatar: attack 3 refused"));
    EXPECT_EQ(avatar->actionStep, 0);
    npcTable[Avatar].equipItem(HumanoidCombatant::shieldSlot, item(Shield));
    avatar->requestAttack(3);
    avatar->combatStep(16);
    EXPECT_TRUE(avatar->isAttacking());
    EXPECT_EQ(avatar->attackIndex, 3);
}

// attack() is called directly, bypassing the request and its checks, with no weapon wielded. The
// step back sets no animation number, which is why currentAnimation is -1, and the log line still
// appears because it comes from carrying out the attack, not from filing it.
TEST_F(AvatarCombatantTest, BareHandedFourthAttackIsAStepBack)
{
    avatar->attackIndex = 3;
    avatar->attack();
    EXPECT_EQ(avatar->action, HumanoidAction::Step);
    EXPECT_EQ(avatar->currentAnimation, -1);
    EXPECT_TRUE(logged("avatar: attack 3"));
}

TEST_F(AvatarCombatantTest, AWeaponDroppedOnADrawnAvatarIsSheathedSwappedAndDrawnWithTheCallbackOnce)
{
    drawn(Sword);
    // The callback index and its value are stored now and used when the swap is complete. The
    // value 4 is what the recorded call must carry later.
    avatar->setPendingAction(36, 4);
    ItemHandle axe(item(Axe)), second, third;
    bool deferred = false;
    // With a weapon drawn, requestWield can't swap at once. It takes the axe over, which empties
    // the caller's handle, keeps it inside a container as queuedWeapon and files a PutAway request
    // for the next combat step.
    ASSERT_TRUE(avatar->requestWield(axe, second, third, deferred));
    EXPECT_TRUE(deferred);
    EXPECT_TRUE(axe.isNull());
    EXPECT_EQ(avatar->actionStep, AvatarRequest::PutAway);
    ASSERT_TRUE(avatar->queuedWeapon.get()->isContained());

    avatar->combatStep(16);
    ASSERT_EQ(avatar->action, HumanoidAction::SheatheWeapon);
    EXPECT_FALSE(avatar->isWeaponDrawn());
    WeaponClassInfo info{};
    ASSERT_TRUE(getWeaponClassInfo(1, info));
    // The sheathe animation has to finish before the weapons change places. By its end the axe is
    // wielded, the queue is empty, the callback has run with the old sword, and a Draw request is
    // filed so the avatar ends up armed again.
    avatar->onAnimContact(info.sheatheAnimation, 255);
    avatar->onAnimEnd(info.sheatheAnimation);
    ASSERT_EQ(swapCalls.size(), 1u);
    EXPECT_EQ(swapCalls[0].value, 4);
    EXPECT_EQ(swapCalls[0].wielded, Sword); // the weapon taken off comes back
    EXPECT_EQ(npcTable[Avatar].weaponClass, 2);
    EXPECT_TRUE(avatar->queuedWeapon.isNull());
    EXPECT_EQ(avatar->actionStep, AvatarRequest::Draw);

    avatar->combatStep(16);
    EXPECT_EQ(avatar->action, HumanoidAction::DrawWeapon);
    // isWeaponDrawn changes when the movement starts, not when it ends: it is already true here
    // before the draw animation is over, just as it was false as soon as the sheathing began.
    EXPECT_TRUE(avatar->isWeaponDrawn());
    avatar->onAnimEnd(avatar->currentAnimation);
    EXPECT_EQ(swapCalls.size(), 1u);
}

TEST_F(AvatarCombatantTest, SelfDamageComesAtTheNextStepAndNeverKills)
{
    npcTable[Avatar].hitPoints = 40;
    // Queuing leaves the hit points alone; the next combat step applies the damage and clears the
    // record. Damage of 100 against 40 hit points would go below zero, but the result stops at 1.
    avatar->queueSelfDamage(100, Vector3(2000, 3000, 0), 0, 256);
    EXPECT_EQ(npcTable[Avatar].hitPoints, 40);
    avatar->combatStep(16);
    EXPECT_EQ(npcTable[Avatar].hitPoints, 1);
    EXPECT_EQ(avatar->selfDamagePending, 0);
    EXPECT_EQ(avatar->selfDamage.kind, 0);

    // The record is filled by hand to give it a kind that the combat step doesn't handle. Such an
    // entry is reported in the log.
    avatar->selfDamagePending = 1;
    avatar->selfDamage.kind = 1;
    avatar->combatStep(16);
    EXPECT_TRUE(logged("Bad self-damage type"));
}

TEST_F(AvatarCombatantTest, TheAvatarDiesItsOwnDeathOnceAndKeepsItsBody)
{
    // The counter is static so that a lambda with no captures can reach it, and it is reset
    // explicitly because a static keeps its value if the test is repeated in the same process.
    static int fades = 0;
    fades = 0;
    const CombatantItemFades previous = Combatant::itemFades;
    Combatant::itemFades.fadeOut = [](std::int32_t, std::uint32_t, Item*, std::uint32_t, std::uint32_t,
                                      std::uint32_t) { ++fades; };
    Item* body = npcs->liveItem(Avatar);
    body->setFlagWord(body->flags() | Item::flagSolid);
    // The death animation is drawn at random from 599 and 600, so several seeds are tried. Calling
    // die() eight times on one body also shows that repeated deaths start neither a corpse fade
    // nor a second death process.
    for (int seed = 1; seed <= 8; ++seed) {
        seedRandom(static_cast<std::uint32_t>(seed));
        avatar->die();
        EXPECT_TRUE(avatar->currentAnimation == 599 || avatar->currentAnimation == 600) << avatar->currentAnimation;
    }
    Combatant::itemFades = previous;
    EXPECT_NE(npcTable[Avatar].flags & NPCFlag::Dead, 0u);
    EXPECT_EQ(fades, 0) << "no corpse fade on the player character's body";
    EXPECT_NE(body->flags() & Item::flagSolid, 0u) << "the body stays solid";
    EXPECT_FALSE(logged("combat: NPC " + std::to_string(Avatar) + " corpse fades"));
    AvatarDeathProcess* death = AvatarDeathProcess::current();
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(AvatarDeathProcess::startOnce(), death) << "one death sequence for every death";
    // The death process is reached through a static accessor and would outlast this test, so it is
    // ended here.
    AvatarDeathProcess::endCurrent();
}

TEST_F(AvatarCombatantTest, TheAvatarsBlowsGetItsAttackBonusAndDispelItsOwnSpell)
{
    static std::vector<int> dispelled;
    dispelled.clear();
    AvatarCombatant::services.endActiveSpells = [](Item*, std::int32_t spell) { dispelled.push_back(spell); };
    Combatant& foe = *combat.addCombatant(Foe);
    npcTable[Foe].armour = 0;
    foe.resistances = DamageResistances{};
    // Equal lower and upper damage make the roll a constant 10, and zero armour with default
    // resistances keeps the foe from reducing it. The dealt damage is then exact: strength 3 gives
    // 10 + 8 = 18.
    const CombatSystem::StrikeRow row{10, 10, 0.0f, 1.0f, 2, 0};
    // A roll of 10 plus 2 to the power of the strength (nothing at strength 0).
    const struct {
        int strength;
        int dealt;
    } cases[] = {{0, 10}, {1, 12}, {2, 14}, {3, 18}};
    for (const auto& c : cases) {
        npcTable[Avatar].strength = c.strength;
        npcTable[Foe].hitPoints = 500;
        // The foe's hit points and its recovering state are put back before each blow, so that one
        // case can't influence the next.
        npcTable[Foe].stateFlags &= ~NPCStateFlag::Recovering;
        ASSERT_TRUE(combat.resolveStrikeHit(Sphere{foe.position(), 32.0f}, *avatar, foe, 0, row));
        EXPECT_EQ(npcTable[Foe].hitPoints, 500 - c.dealt) << "strength " << c.strength;
    }
    // One entry per blow: the spell is ended on all four hits, including the one at strength 0
    // that gets no bonus.
    EXPECT_EQ(dispelled, std::vector<int>(4, AvatarCombatant::ownDispelledSpell));
}

TEST_F(AvatarCombatantTest, DamageTheAvatarDealsToTypeFiftySixComesBackFromTheMirroredPoint)
{
    Combatant& foe = *combat.addCombatant(Foe);
    npcTable[Foe].armour = 0;
    foe.resistances = DamageResistances{};
    // The type is changed on the combatant, not in the NPC table, and that is the copy the
    // reflection goes by.
    foe.creatureType = 56;
    npcTable[Avatar].strength = 0;
    const Vector3 at = foe.position();
    const CombatSystem::StrikeRow row{25, 25, 0.0f, 1.0f, 2, 0};
    // The blow lands 10 units to the positive x side of the foe, and the reflected damage is
    // placed 10 units to the negative side, mirrored through the foe's position. It waits as
    // queued self-damage of type 256, and the avatar loses the full 25 at its next combat step.
    ASSERT_TRUE(combat.resolveStrikeHit(Sphere{at + Vector3(10.0f, 0.0f, 0.0f), 32.0f}, *avatar, foe, 0, row));
    ASSERT_EQ(avatar->selfDamagePending, 1);
    EXPECT_EQ(avatar->selfDamage.amount, 25);
    EXPECT_EQ(avatar->selfDamage.damageTypes, 256u);
    EXPECT_NEAR(avatar->selfDamage.position.x, at.x - 10.0f, 1e-3f);
    const int before = npcTable[Avatar].hitPoints;
    avatar->combatStep(16);
    EXPECT_EQ(before - npcTable[Avatar].hitPoints, 25);

    // Direct damage by the avatar comes back too; a creature of another type sends nothing.
    DamageInfo info;
    info.target = Foe;
    info.amount = 7;
    info.position = at;
    info.attacker = Avatar;
    npcTable[Foe].stateFlags &= ~NPCStateFlag::Recovering;
    ASSERT_TRUE(combat.applyDamage(info));
    EXPECT_EQ(avatar->selfDamage.amount, 7);
    // This step uses up the reflected 7. Without it the pending flag would still be set and the
    // last check could not show that type 38 sends nothing back.
    avatar->combatStep(16);
    foe.creatureType = 38;
    npcTable[Foe].stateFlags &= ~NPCStateFlag::Recovering;
    ASSERT_TRUE(combat.resolveStrikeHit(Sphere{at, 32.0f}, *avatar, foe, 0, row));
    EXPECT_EQ(avatar->selfDamagePending, 0);
}

TEST_F(AvatarCombatantTest, WeaponSpecialsCastTheirSpellsAndTheBreakingWeaponIsReplaced)
{
    struct Cast {
        Item* caster;
        int spell;
        Item* target;
        std::uint32_t parameter;
        int animation, callback;
    };
    static std::vector<Cast> casts;
    casts.clear();
    // The cast hook is static and shared by every combatant, so the earlier one is kept and put
    // back once the spell cases are done.
    const auto previous = CreatureSpellCaster::cast;
    CreatureSpellCaster::cast = [](Item* caster, int spell, Item* target, std::uint32_t parameter, int animation,
                                   int callback) {
        casts.push_back({caster, spell, target, parameter, animation, callback});
        return CreatureCast{};
    };
    Combatant& foe = *combat.addCombatant(Foe);
    npcTable[Foe].armour = 0;
    foe.resistances = DamageResistances{};
    // Specials 15 and 17: one blow in five casts the weapon's spell on the victim.
    const struct {
        int weapon;
        int spell;
    } spells[] = {{5683, 17}, {5682, 20}};
    for (const auto& c : spells) {
        casts.clear();
        npcTable[Avatar].equipItem(1, item(c.weapon));
        Item* weapon = npcTable[Avatar].getEquipped(1);
        ASSERT_NE(weapon, nullptr);
        // With one cast in five, 40 blows give about 8. The test asks just for at least one and
        // fewer than 40, so it doesn't depend on the exact draw. The foe is restored to 5000 hit
        // points before each blow so that it lives through them.
        for (int blow = 0; blow < 40; ++blow) {
            npcTable[Foe].hitPoints = 5000;
            npcTable[Foe].stateFlags &= ~NPCStateFlag::Recovering;
            combat.resolveWeaponHit(Sphere{foe.position(), 32.0f}, *avatar, foe, weapon, 0);
        }
        ASSERT_FALSE(casts.empty()) << c.weapon;
        EXPECT_LT(casts.size(), 40u) << c.weapon;
        for (const Cast& cast : casts) {
            EXPECT_EQ(cast.spell, c.spell);
            EXPECT_EQ(cast.caster, npcs->liveItem(Avatar));
            EXPECT_EQ(cast.target, npcs->liveItem(Foe));
            EXPECT_EQ(cast.parameter, 1u);
            EXPECT_EQ(cast.animation, -1);
            EXPECT_EQ(cast.callback, 0);
        }
        // Taking a weapon out of the slot hands it to the caller, so it is destroyed here, leaving
        // slot 1 free for the next weapon.
        if (Item* held = npcTable[Avatar].unequipSlot(1))
            ItemHandle(held).destroy();
    }
    CreatureSpellCaster::cast = previous;

    // Special 18: the weapon breaks on the blow and a broken one takes its slot.
    npcTable[Avatar].equipItem(1, item(4777));
    // A handle is used because it reads as null once its item is destroyed. A raw pointer couldn't
    // show that the weapon is gone.
    ItemHandle breaking(npcTable[Avatar].getEquipped(1));
    ASSERT_NE(breaking.get(), nullptr);
    npcTable[Foe].hitPoints = 5000;
    npcTable[Foe].stateFlags &= ~NPCStateFlag::Recovering;
    ASSERT_TRUE(combat.resolveWeaponHit(Sphere{foe.position(), 32.0f}, *avatar, foe, breaking.get(), 0));
    EXPECT_LT(npcTable[Foe].hitPoints, 5000);
    EXPECT_EQ(breaking.get(), nullptr) << "the weapon is gone";
    Item* broken = npcTable[Avatar].getEquipped(1);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->type(), 4792);
}

TEST_F(AvatarCombatantTest, BodiesInContactAndTheCombatantAheadOfAnItem)
{
    Combatant& foe = *combat.addCombatant(Foe);
    for (int npc : {Avatar, Foe})
        npcs->liveItem(npc)->setFlagWord(npcs->liveItem(npc)->flags() | Item::flagSolid);
    // contactTopHeight returns false here and yet writes the height, raising it from 0 to the top
    // of the foe's body. Callers must not read false as meaning that the value was left untouched.
    float height = 0.0f;
    ASSERT_TRUE(avatar->isInContactWith(foe));
    EXPECT_FALSE(contactTopHeight(combat, Foe, height));
    EXPECT_FLOAT_EQ(height, foe.position().z + foe.bodyHeight()) << "raised to the queried body's top";

    // An item 200 units south of the avatar, facing north: steps of 60 reach the avatar on the third.
    Item* post = make(*map->itemStore(), 1042, 2000, 2800);
    // Two steps of 60 end at y 2920, well short of the avatar at 3000. The third reaches 2980,
    // close enough to meet its body, and the fourth reaches 3040, 6 units from the foe's centre,
    // so the foe is found when the avatar is excluded.
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(findCombatantAhead(combat, post, nullptr, 60.0f, 2), nullptr);
    EXPECT_EQ(findCombatantAhead(combat, post, nullptr, 60.0f, 4), avatar);
    EXPECT_EQ(findCombatantAhead(combat, post, avatar, 60.0f, 4), &foe) << "the excluded one is passed";
}

// A target whose visibility the test sets, standing in for the view's frustum test.
struct ViewedFoe : Combatant {
    using Combatant::Combatant;
    bool isVisibleFromView() const override { return visible; }
    bool visible = true;
};

// Kept outside the test so that the aim hook, a lambda without captures, can read what each case
// sets.
Vector3 aimPoint;

// A swing at a target above the avatar tilts up by the angle between the two body centres; it stays
// level when the target's model is outside the view or when the camera's aim point is off the target.
TEST_F(AvatarCombatantTest, TheAimPitchFollowsAFacedTargetInsideTheViewUnderTheAimPoint)
{
    auto* foe = static_cast<ViewedFoe*>(combat.adoptCombatant(new ViewedFoe(Foe)));
    ASSERT_NE(foe, nullptr);
    Item* foeBody = npcs->liveItem(Foe);
    // Raising the foe by 30 with 46 units between the bodies gives the expected pitch: the
    // arctangent of 30 / 46 is about 33.11 degrees.
    map->itemStore()->moveItem(foeBody, WorldPoint(2000, 3046, 30), nullptr);
    HumanoidCombatant::avatarAim = [] { return aimPoint; };
    const Vector3 foeCentre = foe->position() + Vector3(0.0f, 0.0f, foe->bodyHeight() * 0.5f);
    ASSERT_GT(foe->position().z, avatar->position().z);
    struct Case {
        const char* what;
        bool visible;
        Vector3 aim;
        bool level;
    } cases[] = {
        {"a faced target in view under the aim point", true, foeCentre, false},
        {"the target's model outside the view", false, foeCentre, true},
        {"the aim point off the target", true, foeCentre + Vector3(0.0f, 0.0f, foe->bodyRadius() + 5.0f), true},
    };
    for (const Case& c : cases) {
        foe->visible = c.visible;
        aimPoint = c.aim;
        avatar->target = Foe;
        const float pitch = avatar->computeAimPitch();
        if (c.level)
            EXPECT_EQ(pitch, 0.0f) << c.what;
        else
            EXPECT_NEAR(pitch, 33.11f, 0.05f) << c.what << ": 30 up over 46 across";
    }
    avatar->target = -1;
    EXPECT_EQ(avatar->computeAimPitch(), 0.0f) << "no target";
    // The hook is static, so it is removed here to keep later tests from aiming through this one's
    // point.
    HumanoidCombatant::avatarAim = nullptr;
}

TEST_F(AvatarCombatantTest, MagicResistanceFollowsIntelligenceAndTheMagicShield)
{
    DamageResistances row;
    getDamageResistances(0, row);
    struct Case {
        int intelligence;
        bool magicShield;
        float factor;
    };
    // The shield takes 0.1 off the factor instead of multiplying it: at intelligence 3 the factor
    // goes from 0.8 to 0.7, where a product would give 0.72. It applies to types 4 to 7 and 10;
    // the others keep the table's value.
    for (const Case& c : {Case{0, false, 1.0f}, Case{1, false, 0.95f}, Case{2, false, 0.9f}, Case{3, false, 0.8f},
                          Case{3, true, 0.7f}, Case{0, true, 0.9f}}) {
        SCOPED_TRACE(c.intelligence);
        npcTable[Avatar].intelligence = static_cast<std::uint8_t>(c.intelligence);
        if (Item* held = npcTable[Avatar].unequipSlot(6))
            ItemHandle(held).destroy();
        if (c.magicShield)
            npcTable[Avatar].equipItem(6, item(MagicShield));
        // Items are put in the slot directly, so the resistances have to be refreshed by hand. The
        // refresh starts from the table row, not from the previous result, and reductions
        // therefore don't pile up from case to case.
        avatar->refreshResistances();
        for (int type = 0; type < DamageResistances::typeCount; ++type) {
            const bool magic = (type >= 4 && type <= 7) || type == 10;
            EXPECT_NEAR(avatar->resistances.get(type), row.get(type) * (magic ? c.factor : 1.0f), 1e-5f) << type;
        }
    }
}

TEST_F(AvatarCombatantTest, ASpellIsAimedAndCastAtItsTargetOrWaitsForOne)
{
    static int casts = 0;
    static Item* castTarget = nullptr;
    static int modeOf = 1;
    casts = 0;
    // Both services are replaced with lambdas that work on statics. The null process returned by
    // castSpell stands for a refused cast, so the combatant must clean up after itself instead of
    // waiting for a spell to end.
    AvatarCombatant::services.spellTargetMode = [](std::int32_t) { return std::int32_t{modeOf}; };
    AvatarCombatant::services.castSpell = [](Item*, std::int32_t, Item* target, std::uint32_t) -> Process* {
        ++casts;
        castTarget = target;
        return nullptr;
    };
    struct Case {
        const char* name;
        int mode;
        bool hasTarget;
        int casts;
    };
    for (const Case& c : {Case{"self", 2, false, 1}, Case{"no target yet", 1, false, 0}, Case{"foe", 1, true, 1}}) {
        SCOPED_TRACE(c.name);
        modeOf = c.mode;
        casts = 0;
        combat.releaseTarget(false);
        if (c.hasTarget) {
            combat.adoptCombatant(buildCombatant(38, Foe));
            combat.targetIndex = Foe;
            Item* foe = npcs->liveItem(Foe);
            foe->setFlagWord(foe->flags() | Item::flagShown);
        }
        // The aim is filed here, the first combat step enters SpellAim, and the second one looks
        // for a target. Mode 2 uses the avatar's own body; mode 1 needs a combat target and keeps
        // aiming until there is one or the aim is cancelled.
        avatar->beginSpellAim(5, 0);
        avatar->combatStep(16);
        ASSERT_EQ(avatar->action, AvatarAction::SpellAim);
        avatar->combatStep(16);
        EXPECT_EQ(casts, c.casts);
        if (c.casts) {
            // The cast was refused (no process): the body is free again and the lock cleared.
            EXPECT_EQ(avatar->action, HumanoidAction::None);
            EXPECT_FALSE(castLock);
            EXPECT_EQ(castTarget, c.mode == 2 ? avatar->bodyItem() : npcs->liveItem(Foe));
        } else {
            EXPECT_EQ(avatar->action, AvatarAction::SpellAim);
            avatar->cancelSpellAim();
            EXPECT_EQ(avatar->action, HumanoidAction::None);
            EXPECT_EQ(avatar->spellId, -1);
        }
    }
}

TEST_F(AvatarCombatantTest, TheRecordRoundTripsInBothFormsAndUnknownIndicesAreDropped)
{
    avatar->weaponDrawn = 1;
    avatar->setPendingAction(35, 9);
    avatar->spellId = 12;
    avatar->spellFlags = 3;
    avatar->queueSelfDamage(7, Vector3(1, 2, 3), 0, 256);
    // Indexed by the transfer flag: entry 0 is the length of the save form, entry 1 that of the
    // transfer form.
    long sizes[2] = {};
    for (bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "transfer" : "save");
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(transfer ? avatar->saveTransfer(file) : avatar->save(file));
        sizes[transfer] = std::ftell(file);
        std::rewind(file);
        AvatarCombatant copy(Avatar);
        ASSERT_TRUE(transfer ? copy.loadTransfer(file) : copy.load(file));
        EXPECT_EQ(copy.weaponDrawn, 1);
        EXPECT_EQ(copy.pendingCallbackIndex, 35);
        EXPECT_EQ(copy.pendingCallbackValue, 9);
        EXPECT_EQ(copy.pendingCallback, recordSwap);
        EXPECT_EQ(copy.spellId, 12);
        EXPECT_EQ(copy.spellFlags, 3);
        // Pending self-damage travels in the save form alone. A combatant loaded from the transfer
        // form comes up with none, while the callback and the spell survive in both.
        EXPECT_EQ(copy.selfDamage.amount, transfer ? 0 : 7);
        EXPECT_EQ(copy.selfDamagePending, transfer ? 0 : 1);
        std::fclose(file);
    }
    // The save form is 108 bytes longer. Adding or removing a field that just one form writes
    // changes this number.
    EXPECT_EQ(sizes[0] - sizes[1], 108);

    // A callback index outside the table and a spell outside the spell table are dropped.
    avatar->pendingCallbackIndex = 77;
    // The function pointer is looked up from the stored index on load, so an index of 77 gives
    // both index 0 and no callback, even though the avatar being saved still has a valid pointer.
    // The spell falls back to -1.
    avatar->spellId = 900;
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(avatar->save(file));
    std::rewind(file);
    AvatarCombatant copy(Avatar);
    ASSERT_TRUE(copy.load(file));
    EXPECT_EQ(copy.pendingCallbackIndex, 0);
    EXPECT_EQ(copy.pendingCallback, nullptr);
    EXPECT_EQ(copy.spellId, -1);

    // A later version is refused.
    std::fseek(file, sizes[1] - 21, SEEK_SET);
    // The version number sits 21 bytes before the point where the transfer form would end, so a
    // change to the fields after it moves this offset. The seek also allows writing after the
    // load's reads, and the rewind allows reading again after the write.
    const std::int32_t later = 5;
    std::fwrite(&later, 4, 1, file);
    std::rewind(file);
    EXPECT_FALSE(copy.load(file));
    std::fclose(file);
}

} // namespace

namespace avatarcombat {

TEST_F(AvatarCombatantTest, WornSetsAreKeptWithoutTheCombatantAndTheirBonusesComeWithIt)
{
    static int barElement = -1;
    // Starts at -1 so that the value 3 can come only from the hook being called by applyArmourSet.
    barElement = -1;
    armourBonusHooks.setBarAvailable = [](int element) { barElement = element; };
    const std::array<int, ArmourPieces> saved = wornArmourSets;
    // The avatar's combatant is not NPC 0's here: the sets are stored, the bonuses wait.
    applyArmourSet({0, 7, 0, 0, 0, 0});
    EXPECT_EQ(wornArmourSets[1], 7);
    EXPECT_EQ(barElement, 3);
    EXPECT_EQ(avatar->getAttackBonus(), 0);
    // A combatant made while the gauntlets are worn takes their bonus.
    AvatarCombatant made(Avatar);
    EXPECT_EQ(made.attackBonusBase, 5);
    applyArmourSet({0, 0, 0, 0, 0, 0});
    // Storing the sets doesn't touch this combatant, since it isn't NPC 0's; the bonuses must be
    // applied to it by hand. They replace the old value, which takes the 5 back to 0.
    applyArmourBonuses(made);
    EXPECT_EQ(made.attackBonusBase, 0);
    armourBonusHooks = {};
    wornArmourSets = saved;
}

// The greaves' jump limits and the boots' special travel reach the avatar's movement controller,
// and taking the pieces off gives the plain ones back.
TEST_F(AvatarCombatantTest, GreavesAndBootsSetTheMovementControllersJumpsAndTravel)
{
    static AvatarMovementCon* controller = nullptr;
    // Inside this test the name hides the fixture's map member; it is the map number that the
    // currentMap hook returns.
    static int map = 0;
    // A controller of the test's own, out of the process table.
    processTable().setRegistrationEnabled(false);
    AvatarMovementCon con;
    processTable().setRegistrationEnabled(true);
    controller = &con;
    armourBonusHooks.setJumpLimits = [](float distance, float height) { controller->setJumpLimits(distance, height); };
    armourBonusHooks.setSpecialTravel = [](bool on) { controller->setSpecialTravel(on); };
    armourBonusHooks.currentMap = [] { return map; };
    const std::array<int, ArmourPieces> saved = wornArmourSets;
    AvatarCombatant made(Avatar);
    EXPECT_EQ(con.maxJumpDistance(), 450.0f);
    EXPECT_EQ(con.maxJumpHeight(), 200.0f);

    struct Case {
        std::array<int, ArmourPieces> sets;
        int map;
        float distance, height;
        bool travel;
    };
    // The rows run in order on one controller, so a row with nothing worn also proves that the
    // previous bonus was taken back. Greaves of set 7 raise the limits from 450 and 200 to 675 and
    // 250. Boots of set 11 give the special travel on maps 40 and 58 but not on 14.
    const Case cases[] = {
        {{0, 0, 7, 0, 0, 0}, 3, 675.0f, 250.0f, false},
        {{0, 0, 0, 0, 0, 0}, 3, 450.0f, 200.0f, false},
        {{7, 7, 3, 7, 0, 7}, 40, 450.0f, 200.0f, false}, // set 7 but its greaves and chest
        {{0, 0, 7, 0, 0, 11}, 40, 675.0f, 250.0f, true},
        {{0, 0, 0, 0, 0, 11}, 58, 450.0f, 200.0f, true},
        {{0, 0, 0, 0, 0, 11}, 14, 450.0f, 200.0f, false},
        {{0, 0, 0, 0, 0, 0}, 40, 450.0f, 200.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "greaves " << c.sets[2] << " boots " << c.sets[5] << " map " << c.map);
        // The map number must be set before the bonuses are applied, because the special travel
        // depends on the map as well as on the boots.
        map = c.map;
        applyArmourSet(c.sets);
        applyArmourBonuses(made);
        EXPECT_EQ(con.maxJumpDistance(), c.distance);
        EXPECT_EQ(con.maxJumpHeight(), c.height);
        EXPECT_EQ(con.specialTravel(), c.travel);
    }
    // The hooks lead to a controller that lives on this test's stack, so they are cleared before
    // it goes out of scope.
    armourBonusHooks = {};
    wornArmourSets = saved;
    controller = nullptr;
}

} // namespace
