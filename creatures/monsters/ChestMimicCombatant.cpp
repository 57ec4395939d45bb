/*
 * Plays a chest that stays disguised and invulnerable until its body item is marked as used, then
 * opens and bites. Animation callbacks only set bits in flags; combatStep acts on them at its next
 * run, delivering the bite or leaving the remains. pendingAnimations counts the clips that must
 * end before the mimic decides anything new. Death takes two stages: die plays the clip, and
 * makeRemains later places the chest, coins and loot and calls the base die.
 */
#include "creatures/monsters/ChestMimicCombatant.h"

#include "core/Random.h"
#include "creatures/monsters/ChestMimicMovementController.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

namespace {

constexpr float FacingTolerance = 0.2617994f;
constexpr float BiteDistance = 50.0f;
constexpr std::uint32_t ChestFadeMs = 30000;
constexpr float CoinLift = 5.0f;

} // namespace

ChestMimicCombatant::ChestMimicCombatant(int npc) : MonsterCombatant(npc)
{
    // The reset comes first so that it cannot undo the values set below.
    resetCombatState();
    engaged = 1;
    maxAttacks = 4;
    reach_ = bodyRadius();
    bleeds = 0;
    NPCRecord& self = record();
    // An item already marked as used means the mimic has been opened before: it starts vulnerable,
    // with the open animation table and without the opening clip.
    if (itemHas(Used)) {
        self.flags &= ~NPCFlag::Invulnerable;
        if (ChestMimicMovementController* c = mimicController())
            c->useOpenTable();
    } else {
        flags |= Disguised;
        self.flags |= NPCFlag::Invulnerable;
    }
}

ChestMimicCombatant::~ChestMimicCombatant()
{
    targetBody = ItemHandle();
}

ChestMimicMovementController* ChestMimicCombatant::mimicController() const
{
    return dynamic_cast<ChestMimicMovementController*>(controller());
}

bool ChestMimicCombatant::playAnimation(int animation, int blendMs, int /*startFrame*/, float speed, int idle)
{
    if (!play(animation, speed, blendMs))
        return false;
    lastAnimation = animation;
    // An idle of -1 keeps the present idle. lastAnimation changes only when the clip really
    // started, which playCounted relies on.
    if (idle != -1)
        setIdle(idle);
    return true;
}

// Starts a clip that holds up combatStep until onAnimEnd reports its end. A clip still named by
// lastAnimation is not started again, so drawing the same bite twice running does nothing that
// step.
void ChestMimicCombatant::playCounted(int animation, int idle)
{
    // A clip that did not start sends no end: it is not counted and holds nothing.
    if (lastAnimation == animation || !playAnimation(animation, 150, 0, 1.0f, idle))
        return;
    ++pendingAnimations;
    if (QOMovementCon* c = controller())
        c->beginAnimationOverride();
}

void ChestMimicCombatant::setState(std::int32_t to)
{
    // Each change of state starts the attack count anew.
    attackCount = 0;
    state = to;
}

void ChestMimicCombatant::openUp()
{
    if (ChestMimicMovementController* c = mimicController())
        c->useOpenTable();
    playCounted(OpenAnimation, OpenIdle);
    playCreatureSound(CreatureSound::Threaten);
}

void ChestMimicCombatant::onUsed()
{
    setItemFlags(Used, true);
}

bool ChestMimicCombatant::combatStep(std::uint32_t frameStep)
{
    // Checked before the stun, so a stunned mimic still leaves its remains; RemainsMade lets that
    // happen once.
    if (flags & DeathMarkerReached) {
        if (!(flags & RemainsMade))
            makeRemains();
        return false;
    }
    if (!tickStun(frameStep))
        return false;
    // The countdown goes from 0 to 10, so it reads 0 at one step in eleven.
    if (--senseCountdown < 0)
        senseCountdown = 10;
    // Handled before the pending check below, because the bite clip is still playing when its
    // marker comes. A target out of sight by then is spared, and the bit is cleared either way.
    if ((flags & BiteDue) && target != -1) {
        if (canSee(target)) {
            Combatant::attack();
            playCreatureSound(CreatureSound::Attack);
            if (combatSystem)
                combatSystem->strike(*this, BiteStrikeKind);
        }
        flags &= ~BiteDue;
    }
    // The disguise and the invulnerability end together, but a started opening clip counts as
    // pending, so the mimic does not act until it has ended.
    if (itemHas(Used) && (flags & Disguised)) {
        openUp();
        flags &= ~Disguised;
        record().flags &= ~NPCFlag::Invulnerable;
    }
    if (pendingAnimations > 0 || (flags & Disguised))
        return false;
    // Emptied and filled again at each step, so the live test below does not rely on a target item
    // from an earlier one.
    targetBody = ItemHandle();
    if (decideAction(true, true))
        targetBody = ItemHandle(targetItem());
    const bool chosen = Item::isLive(targetBody.get());
    if (senseCountdown == 0 && state != Dead && chosen) {
        if (canSee(target) && state != Active)
            setState(Active);
        else if (state != Closed)
            setState(Closed);
    }
    if (state == Closed)
        closedStep();
    else if (state == Active)
        attack();
    return true;
}

void ChestMimicCombatant::attack()
{
    // Closes in to 50 units, turns to within about 15 degrees, then starts one of two bites; the
    // damage follows from the marker. With no live target, no attacks left, or a target near but
    // unseen, the mimic closes.
    if (Item::isLive(targetBody.get()) && target != -1 && !attacksExhausted()) {
        if (distanceTo(target, true, true) >= BiteDistance) {
            approachTarget(target, 0.0f, 0, false, false);
            return;
        }
        if (canSee(target)) {
            if (!isFacing(target, FacingTolerance))
                turnToward(target);
            else
                playCounted(randomInRange(0, 1) == 0 ? BiteA : BiteB, -1);
            return;
        }
    }
    setState(Closed);
}

void ChestMimicCombatant::onAnimContact(int animation, int marker)
{
    if ((animation == BiteA || animation == BiteB) && marker == BiteMarker)
        flags |= BiteDue;
    else if (animation == DeathAnimation)
        flags |= DeathMarkerReached;
}

void ChestMimicCombatant::onAnimEnd(int animation)
{
    // This test has to cover every clip given to playCounted: a counted clip whose end is ignored
    // here would leave the count above 0 and block combatStep.
    if (animation != OpenAnimation && (animation < BiteA || animation > HurtAnimation))
        return;
    if (pendingAnimations > 0)
        --pendingAnimations;
    // Clips can overlap: a hurt clip started during a bite makes the count 2, and the override is
    // kept until both have ended.
    if (pendingAnimations == 0) {
        if (QOMovementCon* c = controller())
            c->endAnimationOverride();
    }
}

void ChestMimicCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    if (flags & Disguised)
        return;
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    playCreatureSound(CreatureSound::GetHit);
    // Tested after the base has applied the damage: if that hit killed the mimic, a hurt clip must
    // not replace the death clip.
    if (state == Dead)
        return;
    if (state != Active)
        setState(Active);
    // A clip under way is interrupted by only about half of the hits.
    if (pendingAnimations > 0 && randomInRange(0, 1) == 1)
        return;
    playCounted(HurtAnimation, -1);
}

void ChestMimicCombatant::die()
{
    if (QOMovementCon* c = controller()) {
        c->resetCommands(false);
        c->hideShadow();
        c->beginAnimationOverride();
    }
    // Without a shown body no marker would ever come: the remains follow at the next step.
    if (!playAnimation(DeathAnimation, 150, 0, 1.0f, -1))
        flags |= DeathMarkerReached;
    playCreatureSound(CreatureSound::DeathNormal);
    setState(Dead);
}

std::array<bool, 3> ChestMimicCombatant::rollLoot()
{
    std::array<bool, 3> drawn{};
    // Each item is rolled on its own, so one death can give none or all three. A chance of 25
    // succeeds on rolls 1 to 25.
    for (std::size_t n = 0; n < loot.size(); ++n)
        drawn[n] = randomInRange(1, 100) <= loot[n].chance;
    return drawn;
}

void ChestMimicCombatant::makeRemains()
{
    QOMovementCon* c = controller();
    if (c)
        c->pause();
    // The old body stops being solid before a solid chest is placed on the same spot.
    setItemFlags(Item::flagSolid, false);
    record().stateFlags |= NPCStateFlag::DestroyBodyWithCombatant;
    Item* body = bodyItem();
    if (body) {
        Vector3 p = itemPosition(*body);
        // The place comes from the item, but the height from the controller when there is one.
        if (c)
            p.z = c->getPositionRef().z;
        const Quaternion turn = body->getOrientation();
        ItemHandle chest = createItemAt(ChestType, WorldPoint(p), turn, Item::flagSolid);
        if (Item::isLive(chest.get()) && itemFades.fadeOut)
            itemFades.fadeOut(-1, ChestFadeMs, chest.get(), 12, 0, 0);
        // Raises the coins, and the loot after them, 5 units above the chest's position.
        p.z += CoinLift;
        ItemHandle coins = createItemAt(CoinType, WorldPoint(p), turn, Item::flagSolid);
        if (Item* made = coins.get(); Item::isLive(made))
            made->setProperty(QuantityProperty, randomInRange(30, 50));
        const std::array<bool, 3> drawn = rollLoot();
        for (std::size_t n = 0; n < loot.size(); ++n)
            if (drawn[n])
                createItemAt(loot[n].type, WorldPoint(p + Vector3(loot[n].dx, loot[n].dy, 0.0f)), turn, Item::flagSolid);
    }
    // Called last because the remains take their place and orientation from the body. Without a
    // body nothing is dropped, but the death is still completed.
    Combatant::die();
    flags |= RemainsMade;
}
