/*
 * Runs a seated monster's fight as a chain of single actions, held open by two flags: animDone for
 * those that play a clip, waitDone for the boulder cast. combatStep starts a new action only when
 * both are set; the markers of a clip do its work through onAnimContact, and onAnimEnd frees the
 * next choice. A thrown stone outlives its clip: releaseStone fixes start, direction and time, and
 * moveStone works out the position from them on later steps. Save and load carry the action and
 * the flight over, with times kept as spans, not clock readings.
 */
#include "creatures/monsters/GargoyleQueenCombatant.h"

#include "core/Random.h"
#include "creatures/RoamingCombatant.h"
#include "effects/WorldEffects.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float StoneScale = 0.35f;
constexpr int ImpactEffect = 1005;
// Made without its solid bit, which it takes once clear of the queen's body (sweepOwnMissile).
constexpr std::uint32_t StoneFlags = 0;
// The thrown stone's size, and a little more.
constexpr float StoneClearance = 24.0f;
constexpr std::uint32_t RubbleFlags = Item::flagTransient;
constexpr std::uint32_t BoulderParameter = (24u << 16) | 4u;
constexpr int BoulderCastAnimation = 891;
constexpr std::uint32_t NpcsAndItems = 3;
constexpr std::uint32_t CrushingDamage = 32;
constexpr float DefaultFlightLimit = 1000.0f;
// The reaction a slam causes: hit direction 0, no damage, value 1, kind 5.
constexpr int SlamReactionKind = 5;

void scaleItem(const ItemHandle& handle, float scale)
{
    if (Item* item = handle.get(); Item::isLive(item))
        item->setScale(Vector3(scale, scale, scale), false);
}

} // namespace

GargoyleQueenCombatant::GargoyleQueenCombatant(int npc) : MonsterCombatant(npc) {}

bool GargoyleQueenCombatant::combatStep(std::uint32_t frameStep)
{
    if (!decideAction(true, true)) {
        action = None;
        clearTargets();
        if (engaged)
            disengage();
        return false;
    }
    // Comes before the stun and wait checks, so a stone already thrown flies on while the queen is
    // stunned or busy with another clip.
    if (stoneInFlight)
        moveStone();
    if (!tickStun(frameStep))
        return false;
    if (!animDone || !waitDone) {
        // Even if the wait runs out here, this step ends without an action; the next one is chosen
        // a step later at the earliest.
        waitRunsOut(waitDone, waitStart, waitLength);
        return false;
    }
    const std::int32_t chosen = decide();
    previousAction = action;
    action = nextAction = chosen;
    run(chosen);
    return true;
}

// Each draw is made only when the one before it failed, so with even draws a boulder has a chance
// of 1/2, a throw 1/4, and slam and roar 1/8 each. Dead is tested before the draws, so no choice
// can lead out of it.
std::int32_t GargoyleQueenCombatant::decide()
{
    if (action == Dead)
        return Dead;
    if (randomInRange(0, 1) == 1)
        return Boulder;
    if (randomInRange(0, 1) == 1)
        return Throw;
    return randomInRange(0, 1) == 1 ? Slam : Roar;
}

void GargoyleQueenCombatant::run(std::int32_t chosen)
{
    switch (chosen) {
    case Roar:
        play(RoarAnimation);
        playCreatureSound(CreatureSound::Threaten);
        animDone = 0;
        break;
    case Throw:
        // Only one stone can be tracked at a time. Leaving animDone set makes this choice cost no
        // time: the next step draws again.
        if (stoneInFlight)
            break;
        play(ThrowAnimation);
        animDone = 0;
        break;
    case Boulder:
        if (Item* foe = firstCollectedTarget()) {
            NPCRecord& self = record();
            // Filled up before the cast, so a boulder starts from full mana however many went
            // before it.
            self.mana = self.maxMana;
            if (RoamingCombatant::castSpell)
                RoamingCombatant::castSpell(bodyItem(), BoulderSpell, foe, BoulderParameter, BoulderCastAnimation, 0);
        }
        // The cast is timed by this wait, as animDone is not cleared here. The 3000 ms run even
        // with no foe or no cast hook, so she pauses instead of choosing again at once.
        waitDone = 0;
        waitStart = now();
        waitLength = BoulderWait;
        break;
    case Slam:
        play(SlamAnimation);
        animDone = 0;
        break;
    // Dead ends up here. With animDone cleared, combatStep makes no choice until a clip ends, and
    // decide then gives Dead again.
    default:
        animDone = 0;
        break;
    }
}

void GargoyleQueenCombatant::takeStone()
{
    // The source only lends its look to the stone in the hand; it goes once that is copied.
    stoneSource = createItemOfType(StoneType, WorldPoint(0, 0, 30000), 0);
    Item* body = bodyItem();
    Item* source = stoneSource.get();
    const MonsterWorld& world = MonsterWorld::get();
    // A throw cut short before its release leaves its stone in the hand: that one goes first.
    if (body && handStoneInstance != 0 && world.detachLook) {
        Vector3 at;
        world.detachLook(body, handStoneInstance, at);
    }
    handStoneInstance = 0;
    // Instance 0 stands for an empty hand, so when the body, the source or the hook is missing,
    // releaseStone finds nothing to detach.
    if (body && Item::isLive(source) && world.attachLook)
        handStoneInstance = world.attachLook(body, source, HandNode, StoneScale);
    destroyItem(stoneSource);
}

// Swaps the look in the hand for a real item and fixes its whole path now. It flies straight at
// where the foe stands at this moment, so a foe that moves can be missed. Without a target the
// hand is still emptied, but nothing flies.
void GargoyleQueenCombatant::releaseStone()
{
    Item* body = bodyItem();
    if (!body)
        return;
    const MonsterWorld& world = MonsterWorld::get();
    bool detached = false;
    if (handStoneInstance != 0 && world.detachLook)
        detached = world.detachLook(body, handStoneInstance, releasePoint);
    handStoneInstance = 0;
    // With no stone taken from the hand there is no point to start from, so the throw begins one
    // body height above the queen's position.
    if (!detached)
        releasePoint = itemPosition(*body) + Vector3(0.0f, 0.0f, bodyHeight());
    Item* foe = targetItem();
    throwTarget = foe ? ItemHandle(foe) : ItemHandle();
    if (!foe)
        return;
    stone = createItemOfType(StoneType, WorldPoint(releasePoint), StoneFlags);
    if (!Item::isLive(stone.get()))
        return;
    scaleItem(stone, StoneScale);
    aimPoint = itemPosition(*foe);
    const Vector3 way = aimPoint - releasePoint;
    flightLength = way.length();
    // Must have length 1, because moveStone multiplies it by a distance. A foe exactly at the
    // release point gives length 0, and the fixed direction avoids dividing by it.
    flightDirection = flightLength > 0.0f ? way * (1.0f / flightLength) : Vector3(0.0f, 1.0f, 0.0f);
    stoneLastPoint = releasePoint;
    releaseTime = now();
    stoneInFlight = 1;
}

// The limit never falls short of the aim point: a sight range of 600 and a throw of 750 give 750.
// A sight range of 0 counts as 1000.
float GargoyleQueenCombatant::flightLimit() const
{
    const std::uint16_t sight = record().sightRange;
    return std::max(sight != 0 ? static_cast<float>(sight) : DefaultFlightLimit, flightLength);
}

void GargoyleQueenCombatant::moveStone()
{
    // Measured from the release and not from the last step, so uneven frames add up no error:
    // after 400 ms the stone is 0.65 * 400 = 260 units along its path.
    const float travelled = static_cast<float>(now() - releaseTime) * StoneSpeed;
    stoneNextPoint = releasePoint + flightDirection * travelled;
    if (!Item::isLive(stone.get())) {
        stoneInFlight = 0;
        stone = ItemHandle();
        return;
    }
    const MonsterWorld& world = MonsterWorld::get();
    // Covers the whole stretch since the last step, so an obstacle lying between the two positions
    // is still met.
    const MonsterSweep met = sweepOwnMissile(stone, stoneLastPoint, stoneNextPoint);
    if (met.hit) {
        // The hit may have no item and the target handle may give none either. Comparing alone
        // would then take the two nulls for a hit on the foe.
        impact(met.item && met.item == throwTarget.get());
        return;
    }
    stone.moveTo(WorldPoint(stoneNextPoint), false);
    stoneLastPoint = stoneNextPoint;
    ownMissileMoved(stone, stoneNextPoint, StoneClearance);
    // A stone that met nothing would fly on for ever and no throw could start again.
    if (travelled > flightLimit() || (world.inFastArea && !world.inFastArea(stoneNextPoint))) {
        destroyItem(stone);
        stoneInFlight = 0;
    }
}

// Works from stoneLastPoint, the last place reached before the obstacle, since moveStone returns
// on a hit without advancing it. The effect is made at the stone, so it has to come before the
// stone is destroyed.
void GargoyleQueenCombatant::impact(bool targetBlocked)
{
    stoneInFlight = 0;
    if (Item* flying = stone.get(); Item::isLive(flying)) {
        float parameters[12];
        std::fill(parameters, parameters + 12, -1.0f);
        createWorldEffectAtItem(ImpactEffect, 0, flying, parameters);
    }
    destroyItem(stone);
    if (RoamingCombatant::areaDamage)
        RoamingCombatant::areaDamage(70, randomInRange(10, 15), stoneLastPoint, CrushingDamage, bodyItem(), NpcsAndItems);
    Vector3 at = stoneLastPoint;
    // Puts the rubble beside the spot the foe was aimed at, not on it: aim point (1000, 2000, 0)
    // with draws of 64 and 100 gives (1064, 2100, 0).
    if (targetBlocked)
        at = aimPoint + Vector3(static_cast<float>(randomInRange(64, 100)), static_cast<float>(randomInRange(64, 100)),
                                0.0f);
    rubble = createItemOfType(RubbleType, WorldPoint(at), RubbleFlags);
    if (!Item::isLive(rubble.get()))
        return;
    scaleItem(rubble, StoneScale);
    if (itemFades.fadeOut)
        itemFades.fadeOut(1000, 25, rubble.get(), 25, 0, 0);
}

void GargoyleQueenCombatant::onAnimContact(int animation, int marker)
{
    switch (animation) {
    case ThrowAnimation:
        // The clip has to send its markers in order: marker 1 puts the stone in the hand and any
        // other marker lets it go.
        if (marker == TakeStoneMarker)
            takeStone();
        else
            releaseStone();
        break;
    case SlamAnimation: {
        if (MonsterWorld::get().tremor)
            MonsterWorld::get().tremor(0.0f, 0.75f, randomInRange(15, 25));
        Combatant* foe = target != -1 && combatSystem ? combatSystem->getCombatant(target) : nullptr;
        if (foe)
            foe->onDamaged(this, 0, 0, 1, SlamReactionKind, 0);
        break;
    }
    case DeathAnimation:
        setItemFlags(Item::flagSolid, false);
        if (itemFades.fadeOut && bodyItem())
            itemFades.fadeOut(-1, 2000, bodyItem(), 12, 1200, 100);
        // Named by class because a plain call to die would come back to the override here, which
        // returns at once when action is Dead.
        Combatant::die();
        break;
    default:
        break;
    }
}

void GargoyleQueenCombatant::onAnimEnd(int /*animation*/)
{
    animDone = 1;
}

void GargoyleQueenCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind,
                                       int bleed)
{
    playCreatureSound(CreatureSound::GetHit);
    // Over a running clip the hurt clip would cut off the markers and the end that the action
    // depends on, so it plays only between clips. A boulder wait leaves animDone set and so allows
    // it. The base gets the blow in either case.
    if (animDone) {
        play(HurtAnimation, 2.0f);
        animDone = 0;
    }
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
}

// Only starts the death; the base's part follows when the clip's marker reaches onAnimContact. The
// test of action keeps a second call from starting the clip again.
void GargoyleQueenCombatant::die()
{
    if (action == Dead)
        return;
    action = Dead;
    const bool played = play(DeathAnimation, 1.5f);
    animDone = 0;
    playCreatureSound(CreatureSound::DeathNormal);
    // Without a shown body no marker would ever come to end the death.
    if (!played)
        onAnimContact(DeathAnimation, 0);
}

void GargoyleQueenCombatant::resetCombatState()
{
    animDone = waitDone = 1;
    stone = ItemHandle();
    stoneInFlight = 0;
    NPCRecord& self = record();
    // This maximum is what run refills her mana to before a boulder.
    self.maxMana = self.baseMaxMana = 1000;
}

bool GargoyleQueenCombatant::save(std::FILE* stream) const
{
    const auto point = [stream](const Vector3& v) { return put(stream, v.x) && put(stream, v.y) && put(stream, v.z); };
    // The stone is an item of the map and is saved with it; the flight that moves it on is kept here.
    const bool flying = stoneInFlight && Item::isLive(stone.get());
    const bool aimed = flying && Item::isLive(throwTarget.get());
    // load reads the fields in this same order, with the base record last, so a change here needs
    // a new version and a matching read there. The flight fields are written even when no stone
    // flies, with 0 for both handles and the elapsed time, which keeps the layout fixed. The chain
    // stops at the first failed write.
    return put(stream, recordVersion) && put(stream, action) && put(stream, std::uint8_t{flying}) &&
           put(stream, flying ? stone.save() : std::uint32_t{0}) &&
           put(stream, aimed ? throwTarget.save() : std::uint32_t{0}) && point(releasePoint) &&
           point(flightDirection) && point(stoneLastPoint) && point(aimPoint) && put(stream, flightLength) &&
           put(stream, flying ? std::uint32_t(now() - releaseTime) : std::uint32_t{0}) && put(stream, animDone) &&
           put(stream, waitDone) && put(stream, waitLength) && put(stream, remainingOf(waitStart, waitLength)) &&
           put(stream, nextAction) && put(stream, previousAction) &&
           put(stream, std::uint8_t{handStoneInstance != 0}) && Combatant::save(stream);
}

// Gives false when no clip is current, or the body is missing, not shown or without an animation
// controller. load then counts the clip as ended.
bool GargoyleQueenCombatant::relocksLoadedClip()
{
    Item* body = bodyItem();
    QOAnimCon* anim = currentAnimation != -1 && body && (body->flags() & Item::flagShown) ? body->getAnimController()
                                                                                           : nullptr;
    return anim && anim->relockClip(currentAnimation, lockUpperBody | lockLowerBody);
}

// Reads into locals and takes them over only after the base record has loaded, so a short record
// or an unknown version leaves the fields of this class as they were. A version 1 record goes
// straight from the action to the base record; the defaults then mean clip done, no wait and no
// stone, so the next action can be chosen freely.
bool GargoyleQueenCombatant::load(std::FILE* stream)
{
    std::int32_t version = 0, loaded = 0;
    std::uint8_t flying = 0;
    std::uint32_t stoneRow = 0, targetRow = 0, flown = 0;
    Vector3 from, direction, last, aim;
    float length = 0.0f;
    const auto point = [stream](Vector3& v) { return get(stream, v.x) && get(stream, v.y) && get(stream, v.z); };
    if (!get(stream, version) || version < 1 || version > recordVersion || !get(stream, loaded))
        return false;
    if (version >= firstVersionWithStone &&
        (!get(stream, flying) || !get(stream, stoneRow) || !get(stream, targetRow) || !point(from) ||
         !point(direction) || !point(last) || !point(aim) || !get(stream, length) || !get(stream, flown)))
        return false;
    std::uint8_t clipDone = 1, waited = 1, holding = 0;
    std::uint32_t waitFor = 0, waitLeft = 0;
    std::int32_t next = None, previous = None;
    if (version >= firstVersionWithActionUnderWay &&
        (!get(stream, clipDone) || !get(stream, waited) || !get(stream, waitFor) || !get(stream, waitLeft) ||
         !get(stream, next) || !get(stream, previous) || !get(stream, holding)))
        return false;
    if (!Combatant::load(stream))
        return false;
    action = loaded;
    nextAction = next;
    previousAction = previous;
    // The action goes on where the save left it: its clip (read back with the body's animation
    // controller, unlocked) is locked again, and without that clip no end would ever come for it.
    animDone = clipDone || !relocksLoadedClip() ? 1 : 0;
    waitDone = waited ? 1 : 0;
    waitLength = waited ? 0 : waitFor;
    waitStart = waited ? 0 : startFromRemaining(waitLeft, waitFor);
    handStoneInstance = 0;
    // The stone in the hand is a look on the body's model, which the save does not hold.
    if (holding && !animDone)
        takeStone();
    stoneInFlight = 0;
    stone = ItemHandle();
    throwTarget = ItemHandle();
    // The stone flies on from where the save left it; one its map no longer holds is forgotten.
    if (!flying || stoneRow == 0)
        return true;
    stone.load(stoneRow);
    const Item* thrown = stone.get();
    // The row may lead to some other item, and a number that is not finite would spoil every later
    // position. One sum tests all three components, as a NaN or an infinity never adds up to a
    // finite value. Only the flight is dropped; the load still succeeds.
    if (!Item::isLive(thrown) || thrown->type() != StoneType || !std::isfinite(from.x + from.y + from.z) ||
        !std::isfinite(direction.x + direction.y + direction.z) || !std::isfinite(last.x + last.y + last.z) ||
        !std::isfinite(aim.x + aim.y + aim.z) || !std::isfinite(length)) {
        stone = ItemHandle();
        return true;
    }
    if (targetRow != 0)
        throwTarget.load(targetRow);
    releasePoint = from;
    flightDirection = direction;
    stoneLastPoint = last;
    aimPoint = aim;
    flightLength = length;
    // Dated back by the time already flown: with 1000 ms saved, the next moveStone goes on from
    // about 650 units along the path instead of from the hand.
    releaseTime = now() - flown;
    stoneInFlight = 1;
    return true;
}
