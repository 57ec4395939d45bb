/*
 * Runs the fight of a rooted creature that bites close up and spits from afar. combatStep() moves
 * a flying gob, then, once no stun holds and animDone and waitDone are both set, asks decide() for
 * an action and runs it. An action that plays a clip clears animDone until onAnimEnd(). The bite
 * and the launch of the gob come from the clips' contact markers, not from attack() itself. From
 * then on moveGob() carries the gob until it hits something, leaves the fast area or is gone.
 */
#include "creatures/monsters/CreeperCombatant.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/RegistryManager.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/monsters/CreeperGrowProcess.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

#include <cmath>

namespace {

// This is 20 degrees in radians; with the foe outside it, attack() turns the creeper instead of
// biting or spitting.
constexpr float FacingTolerance = 0.3490659f;
// Made without its solid bit, which it takes once clear of the creeper's body (sweepOwnMissile).
constexpr std::uint32_t GobFlags = Item::flagTransient;
// The gob's size, and a little more.
constexpr float GobClearance = 8.0f;
constexpr float GobScale = 0.5f;
constexpr float AimDrop = 40.0f;
constexpr std::uint32_t AcidDamage = 8;
constexpr std::uint32_t NpcsAndItems = 3;
constexpr std::int32_t GobStunMs = 3000;
// Item types below this are NPC bodies.
constexpr int FirstItemType = 512;

int spitterNode()
{
    // A lookup made before the names were read finds nothing and is tried again.
    static int node = 0;
    if (node == 0 && registryManager)
        node = registryManager->getNumber("SPITTER");
    return node;
}

} // namespace

CreeperCombatant::CreeperCombatant(int npc) : MonsterCombatant(npc) {}

void CreeperCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    reach_ = bodyRadius();
    previousAction = action = nextAction = Rest;
    waitLength = waitStart = 0;
    animDone = waitDone = 1;
    spitRange = SpitRange;
    farRange = record().sightRange;
    // The result is dropped: the call only fills the cached node number before the first spit
    // needs it.
    spitterNode();
    spitInFlight = 0;
    engaged = 1;
    bleeds = 0;
    leavesPools = 0;
}

bool CreeperCombatant::combatStep(std::uint32_t frameStep)
{
    // The gob moves ahead of the stun check, so one already spat flies on while the creeper is
    // stunned.
    if (spitInFlight)
        moveGob();
    decideAction(true, true);
    if (!tickStun(frameStep))
        return false;
    if (!animDone || !waitDone) {
        // The wait is looked at even while a clip still plays, so the two may end in either order.
        waitRunsOut(waitDone, waitStart, waitLength);
        return false;
    }
    const std::int32_t chosen = decide();
    nextAction = chosen;
    previousAction = action;
    action = chosen;
    runAction(chosen);
    return true;
}

void CreeperCombatant::runAction(std::int32_t chosen)
{
    switch (chosen) {
    case Rest:
        actRest();
        break;
    case Menace:
        actMenace();
        break;
    case Attack:
        attack();
        break;
    // Dead lands here: with animDone cleared, nothing new is decided until a clip reports its end.
    default:
        animDone = 0;
        break;
    }
}

std::int32_t CreeperCombatant::decide()
{
    // Without a target the distance stands at 99999, so a resting creeper goes on resting as long
    // as its ranges are below that.
    const float d = target != -1 ? distanceTo(target, true, true) : 99999.0f;
    targetDistance = d;
    const bool near = d < static_cast<float>(spitRange);
    const bool inFar = d < static_cast<float>(farRange);
    const bool sees = target != -1 && canSee(target);
    switch (action) {
    case Rest:
        if (near && sees)
            return Attack;
        return inFar ? Menace : Rest;
    case Menace:
        if (near && sees)
            return Attack;
        if (!inFar)
            return nextAction;
        return randomInRange(0, 1) == 1 ? Menace : Rest;
    case Attack:
        return near && sees ? Attack : Menace;
    case Dead:
        return Dead;
    default:
        logMessage("BAD CREEPER STATE!");
        return nextAction;
    }
}

void CreeperCombatant::actRest()
{
    waitFor(waitDone, waitStart, waitLength, 300, 1200);
}

void CreeperCombatant::actMenace()
{
    // While a turn is under way nothing starts and animDone stays set, so a later step simply
    // decides again.
    if (turning())
        return;
    if (QOMovementCon* c = controller())
        c->facePoint(getTargetPosition(), -1);
    // The real bite uses this clip too, so its contact marker leads to strike() from here as well.
    play(BiteAnimation);
    playCreatureSound(CreatureSound::Threaten);
    animDone = 0;
}

void CreeperCombatant::attack()
{
    Combatant::attack();
    if (turning())
        return;
    // A foe outside the tolerance gets only a turn this time. animDone stays set, so the next step
    // can choose again.
    if (target == -1 || !isFacing(target, FacingTolerance)) {
        if (QOMovementCon* c = controller())
            c->facePoint(getTargetPosition(), -1);
        playCreatureSound(CreatureSound::Movement);
        return;
    }
    if (targetDistance < BiteRange) {
        play(BiteAnimation);
        playCreatureSound(CreatureSound::Attack);
        animDone = 0;
    } else if (randomInRange(0, 1) == 1) {
        // Half of the tries beyond biting distance spit. The other half leave animDone set, so the
        // next step that chooses Attack draws again and the pause before a spit varies.
        play(SpitAnimation);
        animDone = 0;
    }
}

void CreeperCombatant::onAnimContact(int animation, int /*marker*/)
{
    if (animation == BiteAnimation) {
        if (combatSystem)
            combatSystem->strike(*this, BiteStrikeKind);
    } else if (animation == SpitAnimation) {
        playCreatureSound(CreatureSound::Reserved0);
        spitGob();
    }
}

// Launches a gob toward the place the foe has at this moment; it does not follow the foe
// afterwards. If the foe, the body or the node's position cannot be had, nothing is launched and a
// gob already in flight keeps flying.
void CreeperCombatant::spitGob()
{
    Item* foe = target >= 0 && target < NPCRecord::tableSize ? targetItem() : nullptr;
    Item* body = bodyItem();
    const MonsterWorld& world = MonsterWorld::get();
    if (!foe || !body || !world.nodePosition || !world.nodePosition(body, spitterNode(), spitOrigin))
        return;
    // A gob still flying from an earlier spit goes: nothing would move or remove it after this.
    if (spitInFlight && Item::isLive(spit.get()))
        destroyItem(spit);
    // Cleared before the new gob is made, so a failed creation leaves no flight for moveGob() to
    // follow.
    spitInFlight = 0;
    spit = createItemOfType(GobType, WorldPoint(spitOrigin), GobFlags);
    Item* gob = spit.get();
    if (!Item::isLive(gob))
        return;
    gob->setScale(Vector3(GobScale, GobScale, GobScale), false);
    Vector3 aim = itemPosition(*foe);
    // The foe's height plays no part: the line falls 40 units over the level distance. For a foe
    // 300 units away the length is sqrt(90000 + 1600), about 302.7, which the gob covers in about
    // 605 ms at 0.5 units per ms.
    aim.z = spitOrigin.z - AimDrop;
    const Vector3 way = aim - spitOrigin;
    const float length = way.length();
    spitDirection = length > 0.0f ? way * (1.0f / length) : Vector3(0.0f, 1.0f, 0.0f);
    spitLastPoint = spitOrigin;
    spitTime = now();
    spitInFlight = 1;
}

void CreeperCombatant::moveGob()
{
    // The place is worked out from the origin and the whole time flown, so uneven frames add up no
    // error: 200 ms after the spit the gob is 100 units along its line.
    const Vector3 next = spitOrigin + spitDirection * (static_cast<float>(now() - spitTime) * GobSpeed);
    if (!Item::isLive(spit.get())) {
        spitInFlight = 0;
        spit = ItemHandle();
        return;
    }
    const MonsterWorld& world = MonsterWorld::get();
    // The sweep starts at the last point reached, so no stretch of the path is left out after a
    // long frame.
    const MonsterSweep met = sweepOwnMissile(spit, spitLastPoint, next);
    if (!met.hit) {
        spit.moveTo(WorldPoint(next), false);
        spitLastPoint = next;
        ownMissileMoved(spit, next, GobClearance);
        // A gob that met nothing is taken away once it leaves the fast area.
        if (world.inFastArea && !world.inFastArea(next)) {
            destroyItem(spit);
            spitInFlight = 0;
        }
        return;
    }
    gobLanded(met);
    spitInFlight = 0;
    destroyItem(spit);
}

// Growing ground takes the gob without damage, even when this creeper has already seeded.
// Elsewhere the area is hurt, and an NPC hit directly is stunned as well.
void CreeperCombatant::gobLanded(const MonsterSweep& met)
{
    if (met.surfaceFlags & GrowingGround) {
        if (!itemHas(HasSeeded)) {
            CreeperGrowProcess::plantAt(met.reached);
            setItemFlags(HasSeeded, true);
            playCreatureSound(CreatureSound::Reserved1);
        }
        return;
    }
    if (RoamingCombatant::areaDamage)
        RoamingCombatant::areaDamage(30, randomInRange(30, 40), met.reached, AcidDamage, bodyItem(), NpcsAndItems);
    if (met.item && Item::isLive(met.item) && met.item->type() < FirstItemType && combatSystem) {
        if (Combatant* struck = combatSystem->getCombatant(met.item->type()))
            struck->stun(GobStunMs);
    }
}

void CreeperCombatant::onAnimEnd(int /*animation*/)
{
    animDone = 1;
}

void CreeperCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    // Half of the avatar's hits with value 0 bring no sound or flinch, but the attacker is noted
    // all the same.
    if (value == 0 && randomInRange(0, 1) == 0 && attackedByAvatar) {
        noteAttacker(attacker);
        return;
    }
    // Only hits from direction 0 can bring the heavy reaction. With value 0 an amount of 20 is
    // still light and 21 is heavy; with another value the amount does not matter.
    const int reaction = hitDirection != 0 || (value == 0 && amount < 21) ? LightHit : HeavyHit;
    playCreatureSound(CreatureSound::GetHit);
    play(reaction);
    noteAttacker(attacker);
}

void CreeperCombatant::die()
{
    play(DeathAnimation);
    playCreatureSound(CreatureSound::DeathNormal);
    if (itemFades.fadeOut && bodyItem())
        itemFades.fadeOut(-1, static_cast<std::uint32_t>(corpseFadeTime), bodyItem(),
                          static_cast<std::uint32_t>(corpseFadeParam), 0, 0);
    Combatant::die();
    // From here on decide() answers Dead whatever the distance.
    action = Dead;
}

void CreeperCombatant::updateIdle()
{
    if (animDone && waitDone)
        actRest();
    else
        waitRunsOut(waitDone, waitStart, waitLength);
}

// Times are written as spans (wait left, time flown), because load() sets them against its own
// now(). Without a flying gob its flag, handle and time are written as 0, but the three points are
// still written, so the layout stays the same.
bool CreeperCombatant::save(std::FILE* stream) const
{
    const auto point = [stream](const Vector3& v) { return put(stream, v.x) && put(stream, v.y) && put(stream, v.z); };
    // The gob is an item of the map and is saved with it; the flight that moves it on is kept here.
    const bool flying = spitInFlight && Item::isLive(spit.get());
    return Combatant::save(stream) && put(stream, recordVersion) && put(stream, animDone) && put(stream, waitDone) &&
           put(stream, previousAction) && put(stream, action) && put(stream, nextAction) && put(stream, waitLength) &&
           put(stream, remainingOf(waitStart, waitLength)) && put(stream, targetDistance) && put(stream, farRange) &&
           put(stream, spitRange) && put(stream, std::uint8_t{flying}) &&
           put(stream, flying ? spit.save() : std::uint32_t{0}) && point(spitOrigin) && point(spitDirection) &&
           point(spitLastPoint) && put(stream, flying ? std::uint32_t(now() - spitTime) : std::uint32_t{0}) &&
           Combatant::save(stream);
}

bool CreeperCombatant::load(std::FILE* stream)
{
    // The fields are read into locals and taken over only after the second base copy has loaded,
    // so a record that breaks off partway changes none of the creeper's own fields.
    std::int32_t version = 0, previous = 0, current = 0, next = 0;
    std::uint8_t anim = 0, wait = 0, flying = 0;
    std::uint32_t length = 0, remaining = 0, far = 0, range = 0, gobRow = 0, flown = 0;
    float distance = 0.0f;
    Vector3 origin, direction, last;
    const auto point = [stream](Vector3& v) { return get(stream, v.x) && get(stream, v.y) && get(stream, v.z); };
    if (!Combatant::load(stream))
        return false;
    if (loadedVersion() < firstBaseVersionWithOwnFields) {
        animDone = waitDone = 1;
        previousAction = action = nextAction = Rest;
        farRange = OldRecordFarRange;
        spitRange = OldRecordSpitRange;
        spitInFlight = 0;
        return true;
    }
    if (!get(stream, version) || version < 1 || version > recordVersion ||
        !get(stream, anim) || !get(stream, wait) || !get(stream, previous) || !get(stream, current) ||
        !get(stream, next) || !get(stream, length) || !get(stream, remaining) || !get(stream, distance) ||
        !get(stream, far) || !get(stream, range))
        return false;
    // For versions 1 and 2 this read is skipped and flying stays 0, so no flight is resumed.
    if (version >= firstVersionWithGob && (!get(stream, flying) || !get(stream, gobRow) || !point(origin) ||
                                           !point(direction) || !point(last) || !get(stream, flown)))
        return false;
    if (!Combatant::load(stream))
        return false;
    animDone = anim;
    waitDone = wait;
    previousAction = previous;
    action = current;
    nextAction = next;
    waitLength = length;
    waitStart = startFromRemaining(remaining, length);
    targetDistance = distance;
    farRange = far;
    spitRange = range;
    spitInFlight = 0;
    spit = ItemHandle();
    // The gob flies on from where the save left it; one its map no longer holds is forgotten.
    if (flying && gobRow != 0) {
        spit.load(gobRow);
        // The type check turns down a handle that leads to some other item. One infinite or NaN
        // coordinate makes the sum of its point non-finite, so one test covers three values.
        const Item* gob = spit.get();
        if (Item::isLive(gob) && gob->type() == GobType && std::isfinite(origin.x + origin.y + origin.z) &&
            std::isfinite(direction.x + direction.y + direction.z) && std::isfinite(last.x + last.y + last.z)) {
            spitOrigin = origin;
            spitDirection = direction;
            spitLastPoint = last;
            // Set back by the time flown: a gob saved 200 ms after the spit goes on from 100 units
            // along its line.
            spitTime = now() - flown;
            spitInFlight = 1;
        } else {
            spit = ItemHandle();
        }
    }
    return true;
}
