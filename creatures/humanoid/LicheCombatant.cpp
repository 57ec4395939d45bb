/*
 * Runs an undead caster's fight through two variables: mode, what is under way, and pending, the
 * action chosen to come next. Each combatStep aims, checks the target and counts the delays down,
 * then either starts the pending action or advances whatever mode asks to be polled. Callbacks
 * from clips, moves, casts and damage change mode as well, so both sides must agree on who ends a
 * mode. The body fade and the bone fade keep separate records, and bindBoneAlpha decides whether
 * the bones follow the body or their own alpha.
 */
#include "creatures/humanoid/LicheCombatant.h"

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "core/RegistryManager.h"
#include "creatures/CreatureClips.h"
#include "creatures/humanoid/LicheMoveCon.h"
#include "effects/WorldEffects.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCRecord.h"
#include "platform/win/Time.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float RadiansPerDegree = 3.14159265f / 180.0f;
constexpr float FacingTolerance = 0.0873f;
constexpr std::uint32_t MarkerFlags = 0x400;
constexpr std::uint16_t LicheMana = 1000;
constexpr std::uint32_t CorpseFadeDelayMs = 4000;
constexpr std::uint32_t CorpseFadeStepMs = 25;

std::array<int, LicheBoneTable::count> boneIds{};
bool bonesResolved = false;

std::uint32_t now()
{
    return LicheCombatant::tickCount ? LicheCombatant::tickCount() : win::getTickCount();
}

// The share of a fade from start to end done by the tick last; the whole fade when it has no length.
// Ticks are told apart by their wrapping difference, so a fade across the tick count's wrap holds.
float fadeShare(std::uint32_t start, std::uint32_t end, std::uint32_t last)
{
    // With start 0xFFFFFF00 and last 0x000000F4 the difference is 500, so a 2000 ms fade stands at
    // 0.25 even though the count has wrapped.
    const auto length = static_cast<std::int32_t>(end - start);
    if (length <= 0)
        return 1.0f;
    const auto done = static_cast<std::int32_t>(last - start);
    return std::clamp(static_cast<float>(done) / static_cast<float>(length), 0.0f, 1.0f);
}

Combatant* combatantOf(int npc)
{
    return combatSystem ? combatSystem->getCombatant(npc) : nullptr;
}

Vector3 meshPosition(const Combatant& combatant)
{
    const QOMovementCon* c = combatant.controller();
    return c ? c->getMeshPositionRef() : combatant.position();
}

// A delay may end below zero: 10 ms left and a 16 ms step give -6, where it stays. Expiry must
// therefore be tested with <= 0, not == 0.
void countDown(std::int32_t& delay, std::uint32_t ms)
{
    if (delay > 0)
        delay -= static_cast<std::int32_t>(ms);
}

} // namespace

int LicheBoneTable::nameId(int index)
{
    // Until a registry exists the ids stay 0 and each call tries again; after the first lookup
    // they are kept for good unless resolveNames replaces them.
    if (!bonesResolved && registryManager)
    {
        for (int n = 0; n < count; ++n)
            boneIds[static_cast<std::size_t>(n)] = registryManager->getNumber(rows[static_cast<std::size_t>(n)].node);
        bonesResolved = true;
    }
    return boneIds[static_cast<std::size_t>(index)];
}

void LicheBoneTable::resolveNames(int (*lookup)(const char* node))
{
    for (int n = 0; n < count; ++n)
        boneIds[static_cast<std::size_t>(n)] = lookup ? lookup(rows[static_cast<std::size_t>(n)].node) : 0;
    // A null lookup zeroes the ids and clears the flag, so the next nameId goes back to the
    // registry.
    bonesResolved = lookup != nullptr;
}

LicheCombatant::LicheCombatant(int npc) : Combatant(npc)
{
    record().maxMana = LicheMana;
    record().baseMaxMana = LicheMana;
}

LicheCombatant::~LicheCombatant() = default;

Element* LicheCombatant::model() const
{
    const QOMovementCon* c = controller();
    return c ? c->getModel() : nullptr;
}

Process* LicheCombatant::runningSpell() const
{
    // A spell that ended without reporting has left the process table: it is not touched again.
    if (!spell_ || spellPid_ < 0 || getProcess(spellPid_) != spell_ || spell_->hasFlag(Process::FlagTerminated))
        return nullptr;
    return spell_;
}

void LicheCombatant::forgetSpell()
{
    spell_ = nullptr;
    spellPid_ = -1;
}

void LicheCombatant::playVoice(const char* category)
{
    if (Item* body = bodyItem())
        body->playSoundForType(category, body->type(), 0);
}

void LicheCombatant::playAnimation(int animation)
{
    // Recorded before the clip starts, because onAnimEnd accepts only the animation noted here.
    currentAnimation = animation;
    playFlaggedClip(controller(), animation, false);
}

bool LicheCombatant::isAttacking() const
{
    return mode == Casting || Combatant::isAttacking();
}

bool LicheCombatant::isBlocking() const
{
    return mode == Guarding || Combatant::isBlocking();
}

bool LicheCombatant::controllerBusy() const
{
    return mode == Settling || Combatant::controllerBusy();
}

bool LicheCombatant::isPathing() const
{
    return mode == Travelling || Combatant::isPathing();
}

bool LicheCombatant::isFree() const
{
    // Narrower than the base: a fade, flinch or cast under way also keeps pending actions from
    // starting.
    return mode == Idle && Combatant::isFree();
}

void LicheCombatant::onAnimEnd(int animation)
{
    // The end of some other clip must not cut the current mode short. Clearing currentAnimation
    // afterwards makes a repeated report of the same clip harmless.
    if (animation != currentAnimation)
        return;
    currentAnimation = -1;
    mode = Idle;
}

void LicheCombatant::settle()
{
    mode = Idle;
    moveDelay = randomInRange(3000, 10000);
}

void LicheCombatant::resetAttacks(bool count)
{
    Combatant::resetAttacks(count);
    // Asks the base directly: this class's controllerBusy is true during Settling by definition,
    // so using it here or in onMoveDone would keep the mode from ever ending.
    if (Combatant::controllerBusy())
        mode = Settling;
    else
        settle();
}

void LicheCombatant::onMoveDone(int /*value1*/, int /*value2*/, int /*extra*/)
{
    if (mode == Settling && !Combatant::controllerBusy())
        settle();
}

void LicheCombatant::onMoveCollision(int /*value1*/, int /*value2*/)
{
    // The next relocate adds half a turn to its angle, sending the liche to the other side of the
    // target, and clears this again.
    mirrorNextMove = 1;
}

bool LicheCombatant::moveToPoint(const Vector3& point, float stepDistance, std::int32_t callbackValue, bool strike,
                                 bool extra)
{
    mode = Travelling;
    return Combatant::moveToPoint(point, stepDistance, callbackValue, strike, extra);
}

bool LicheCombatant::combatStep(std::uint32_t frameStep)
{
    // Aiming comes before the stun test, so the look target follows the enemy even while stunned.
    // The delays, counted further down, stand still until the stun is over.
    aimAtTarget();
    if (!tickStun(frameStep))
        return false;
    // decideAction may change target, so the old one is kept to play the notice sound only on a
    // change.
    const std::int32_t previous = target;
    if (!decideAction(true, true) || target == -1) {
        clearTargets();
        disengage();
        return false;
    }
    if (target != previous)
        playVoice("Notice");
    if (!isFacing(target, FacingTolerance))
        turnToward(target);
    countDown(castDelay, frameStep);
    countDown(moveDelay, frameStep);
    countDown(visibleTime, frameStep);
    // An action picked by chooseAction is started here on a later step, never in the step that
    // chose it. While it cannot start, pending stays set and no other choice is made.
    if (isFree() && pending != None) {
        switch (pending) {
        case Relocate:
            if (!controllerBusy() && !isPathing())
                relocate();
            break;
        case Cast:
            if (canCast()) {
                if (fadedOut) {
                    // The bones show while it casts.
                    bindBoneAlpha(false);
                    startBoneFade(255);
                }
                attack();
            }
            break;
        case FadeIn:
            startFade(false);
            break;
        case FadeOut:
            startFade(true);
            break;
        default:
            break;
        }
        return false;
    }
    switch (mode) {
    case Idle:
        if (isFree())
            chooseAction();
        break;
    // The result of the bone fade is ignored here, since onCastDone or a hit ends this mode.
    case Casting:
        if (fadedOut)
            stepBoneFade();
        break;
    case HidingBones:
        if (stepBoneFade())
            mode = Idle;
        break;
    case FadingIn:
    case FadingOut:
        if (stepFade()) {
            mode = Idle;
            // fadedOut changes only when the fade is complete, so a half-faded liche still counts
            // as what it was before. Becoming visible draws 8 to 15 seconds before it wants to
            // fade again.
            fadedOut = bodyFade.targetAlpha == 0 ? 1 : 0;
            if (!fadedOut)
                visibleTime = randomInRange(8000, 15000);
        }
        break;
    default:
        break;
    }
    return false;
}

void LicheCombatant::aimAtTarget()
{
    const Combatant* other = target != -1 ? combatantOf(target) : nullptr;
    auto* own = dynamic_cast<LicheMoveCon*>(controller());
    if (other && own && other->controller())
        own->setLookTarget(other->controller()->getMeshPositionRef());
}

void LicheCombatant::chooseAction()
{
    // The order sets the priority: fading out, then casting, then moving. A new liche has all
    // delays at 0, so it fades out first. With a sight range of 2000, a visible one moves when the
    // target is within 500, a faded one whenever moveDelay has run out. If nothing applies,
    // pending stays None and the next step asks again.
    const float distance = distanceTo(target, true, true);
    if (!fadedOut && visibleTime <= 0) {
        pending = FadeOut;
        return;
    }
    if (castDelay <= 0) {
        pending = Cast;
        return;
    }
    const float sight = static_cast<float>(record().sightRange);
    if ((!fadedOut && distance <= sight / 4.0f) || (fadedOut && moveDelay <= 0))
        pending = Relocate;
}

bool LicheCombatant::canCast()
{
    // Limits how often the sight test runs. With scanReload 5 the first call tests, the next four
    // refuse and the fifth after it tests again; the maximum with 1 makes zero or less mean every
    // call. The count restarts even when the test fails.
    if (--sightCountdown_ > 0)
        return false;
    sightCountdown_ = std::max(scanReload, 1);
    return canSee(target) && !controllerBusy() && !isPathing() && !isAttacking() && castDelay <= 0;
}

void LicheCombatant::refillMana()
{
    record().mana = record().maxMana;
}

int LicheCombatant::freeSummonSlot() const
{
    // A servant that died is gone as soon as it falls, though its body stays until it fades.
    for (int slot = 0; slot < summonSlots; ++slot) {
        const Item* servant = summons[static_cast<std::size_t>(slot)].get();
        const int npc = servant ? servant->type() : -1;
        // The range is checked before the type is used as an index into npcTable.
        const bool dead = npc >= 0 && npc < NPCRecord::tableSize && (npcTable[npc].flags & NPCFlag::Dead);
        if (!servant || dead)
            return slot;
    }
    return -1;
}

void LicheCombatant::attack()
{
    Combatant::attack();
    playVoice("Attack");
    // Only a visible liche with a free slot summons; a faded one, or one with three living
    // servants, throws a bolt.
    const int slot = fadedOut ? -1 : freeSummonSlot();
    const bool summoning = slot >= 0;
    const int spell = summoning ? SummonUndead : LightningBolt;
    // The number sits in the upper 16 bits: servant 206 (0xCE) becomes 0x00CE0000, and a bolt
    // carries the registry number of the first bone row.
    const std::uint32_t parameter = summoning ? static_cast<std::uint32_t>(ServantNpc) << 16
                                              : static_cast<std::uint32_t>(LicheBoneTable::nameId(0)) << 16;
    const Combatant* other = combatantOf(target);
    Item* aimedAt = other ? other->bodyItem() : nullptr;
    ItemHandle marker;
    // A summon is aimed at a marker every time, a bolt about half the time; the other bolts are
    // aimed at the target's body itself.
    if (summoning || randomInRange(0, 1) != 0) {
        // The spell goes to where the target stood.
        if (aimedAt)
            marker = createItemOfType(MarkerType, aimedAt->getWorldPosition(), MarkerFlags);
        aimedAt = marker.get();
    }
    refillMana();
    CreatureCast cast =
        CreatureSpellCaster::castSpell(bodyItem(), spell, aimedAt, parameter, CastAnimation, CastDoneCallback);
    // Mode and pending are left alone on refusal, so the cast stays pending and is tried again.
    if (!cast.spell) {
        // A refused cast leaves no marker behind.
        marker.destroy();
        return;
    }
    // The pid is kept beside the pointer so runningSpell can tell whether the process still
    // exists.
    spell_ = cast.spell;
    spellPid_ = cast.spell->getPid();
    if (summoning)
        summons[static_cast<std::size_t>(slot)] = cast.created;
    mode = Casting;
    pending = None;
    if (QOMovementCon* c = controller()) {
        // Pairs with endAnimationOverride in onCastDone.
        c->beginAnimationOverride();
        c->resetCommands(false);
    }
}

void LicheCombatant::onCastDone(int /*status*/, int /*value*/)
{
    // A report that arrives after a hit has already ended the cast is ignored.
    if (mode != Casting)
        return;
    forgetSpell();
    castDelay = randomInRange(1000, 5000);
    // A faded liche has to hide its bones again before it is Idle and can choose anything.
    if (fadedOut) {
        startBoneFade(0);
        mode = HidingBones;
    } else {
        mode = Idle;
    }
    if (!(record().flags & NPCFlag::Dead))
        if (QOMovementCon* c = controller())
            c->endAnimationOverride();
}

bool LicheCombatant::load(std::FILE* stream)
{
    if (!Combatant::load(stream))
        return false;
    // The controller's record keeps the override a cast began, and nothing of the cast came back to
    // end it. A stun ends its own.
    if (!isStunned() && !(record().flags & NPCFlag::Dead))
        if (QOMovementCon* c = controller())
            c->endAnimationOverride();
    return true;
}

void LicheCombatant::relocate()
{
    const Combatant* other = combatantOf(target);
    if (!other)
        return;
    const Vector3 at = meshPosition(*other);
    // With a sight range of 2000 and a roll of 60 the reach is 1200. A liche 800 away has its
    // offset from the target scaled by 1.5, turned by up to 45 degrees either way and added to the
    // target's position. Standing exactly on the target there is no direction to scale, so the y
    // axis is used.
    const float reachOut = static_cast<float>(randomInRange(50, 75)) * 0.01f * static_cast<float>(record().sightRange);
    float angle = static_cast<float>(randomInRange(-45, 45)) * RadiansPerDegree;
    if (mirrorNextMove)
        angle += 180.0f * RadiansPerDegree;
    // The whole wrapped difference, height included, scaled to the reach.
    const GameMap* map = currentGameMap();
    const Vector3 mine = meshPosition(*this);
    const Vector3 away = map ? map->wrapDelta(mine, at) : mine - at;
    const float had = away.length();
    const Vector3 way = had > 0.0f ? away * (reachOut / had) : Vector3(0.0f, reachOut, 0.0f);
    const Vector3 turned = turnedAboutVertical(way, angle);
    moveToPoint(at + turned, -1.0f, 0, false, false);
    mirrorNextMove = 0;
    mode = Travelling;
    pending = None;
}

void LicheCombatant::startFade(bool out)
{
    mode = out ? FadingOut : FadingIn;
    pending = None;
    const Element* body = model();
    // Starting from the alpha the model has now lets a fade reverse halfway without a jump.
    // Without a model the value follows from fadedOut.
    bodyFade.startAlpha = body ? body->getAlpha() : (fadedOut ? 0 : 255);
    bodyFade.targetAlpha = out ? 0 : 255;
    bodyFade.startTick = bodyFade.lastTick = now();
    bodyFade.endTick = bodyFade.startTick + FadeMs;
    bindBoneAlpha(true);
}

void LicheCombatant::startBoneFade(std::int32_t to)
{
    boneFade.startAlpha = boneAlpha;
    boneFade.targetAlpha = to;
    boneFade.startTick = boneFade.lastTick = now();
    boneFade.endTick = boneFade.startTick + FadeMs;
}

bool LicheCombatant::stepFade()
{
    // The share comes from the previous step's tick, so the first step draws the start alpha.
    // Going from 255 to 0 with 500 of 2000 ms done gives 191.25, cut to 191. The share is capped
    // at 1, which lands exactly on the target and ends the fade.
    const float share = fadeShare(bodyFade.startTick, bodyFade.endTick, bodyFade.lastTick);
    bodyFade.lastTick = now();
    const auto alpha = static_cast<std::int32_t>(static_cast<float>(bodyFade.startAlpha) +
                                                 static_cast<float>(bodyFade.targetAlpha - bodyFade.startAlpha) * share);
    if (Element* body = model())
        body->setAlpha(alpha);
    return alpha == bodyFade.targetAlpha;
}

void LicheCombatant::bindBoneAlpha(bool bound)
{
    Element* body = model();
    if (!body)
        return;
    for (int row = 0; row < LicheBoneTable::count; ++row) {
        const int id = LicheBoneTable::nameId(row);
        ElementInstance* node = id > 0 ? body->findNode(id, nullptr, 0) : nullptr;
        if (!node)
            continue;
        // Bound nodes lose their own-alpha flag and go to 255; unbound ones gain the flag and keep
        // the alpha they have. Rows without a registry number or node are skipped.
        if (bound) {
            node->flags &= ~ElementInstance::OwnAlpha;
            node->setAlpha(255, -1);
        } else {
            node->flags |= ElementInstance::OwnAlpha;
        }
    }
    body->setAlpha(body->getAlpha());
}

bool LicheCombatant::stepBoneFade()
{
    const float share = fadeShare(boneFade.startTick, boneFade.endTick, boneFade.lastTick);
    boneFade.lastTick = now();
    const auto value = static_cast<std::int32_t>(static_cast<float>(boneFade.startAlpha) +
                                                 static_cast<float>(boneFade.targetAlpha - boneFade.startAlpha) * share);
    // Returns before anything is stored, so boneAlpha holds the last value drawn, and the next
    // startBoneFade begins there.
    if (value == boneFade.targetAlpha)
        return true;
    boneAlpha = value;
    Element* body = model();
    if (!body)
        return false;
    for (int row = 0; row < LicheBoneTable::count; ++row) {
        const int id = LicheBoneTable::nameId(row);
        // At a value of 200 the staff, weight 0.8, gets 160, while rows of weight 0 stay
        // invisible.
        if (ElementInstance* node = id > 0 ? body->findNode(id, nullptr, 0) : nullptr)
            node->setAlpha(static_cast<int>(static_cast<float>(value) * LicheBoneTable::row(row).weight), -1);
    }
    body->setAlpha(body->getAlpha());
    return false;
}

void LicheCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    if (mode == Casting) {
        if (Process* running = runningSpell())
            running->terminate();
        // If terminating the spell has already led to onCastDone, spell_ is null and the mode set
        // there stands. Otherwise the cast is closed here.
        if (spell_) {
            forgetSpell();
            mode = Idle;
        }
    }
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    playVoice("Get Hit");
    // Tested after the cast was broken off, so a hit that ended a cast can still cause a flinch.
    // onAnimEnd returns the mode to Idle, and then the pending fade-in runs; at full alpha it ends
    // on its first step and just draws a new visibleTime.
    if (!isAttacking() && !fadedOut && hitDirection == 0) {
        mode = Flinching;
        pending = FadeIn;
        playAnimation(FlinchAnimation);
        noteAttacker(attacker);
        return;
    }
    // A faded liche skips the flinch and is made Idle at once, so whatever it was doing gives way
    // to showing itself.
    if (fadedOut) {
        mode = Idle;
        pending = FadeIn;
    }
    noteAttacker(attacker);
}

void LicheCombatant::die()
{
    playAnimation(DeathAnimation);
    if (Item* body = bodyItem()) {
        float parameters[12];
        std::fill(std::begin(parameters), std::end(parameters), -1.0f);
        createWorldEffectAtItem(DeathEffect, 0, body, parameters);
    }
    playVoice("Death - Normal");
    // The fade hook may be unset, in which case no corpse fade is started here.
    if (Item* body = bodyItem(); body && itemFades.fadeOut)
        itemFades.fadeOut(-1, CorpseFadeDelayMs, body, CorpseFadeStepMs, 0, 0);
    Combatant::die();
}
