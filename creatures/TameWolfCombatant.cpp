/*
 * Gives a wolf a calm everyday behaviour that changes when it is hurt. combatStep has a state
 * chosen or checks the current wait, and actOn sends the state to a handler, passing those it does
 * not treat itself to WolfCombatant. Handlers that start a move or clip mark it with moveDone,
 * awaitClip or waitFor, so that the next choice can wait for it. mode decides what an attack is:
 * Calm makes it a clip or a stroll, Roused makes it a bite.
 */
#include "creatures/WolfCombatant.h"

#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/BeastSupport.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/WolfMovementController.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "world/Item.h"
#include "world/ItemSearch.h"

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float Degrees = Pi / 180.0f;
constexpr float ChaseFacing = 15.0f * Degrees;
constexpr float UseFacing = 20.0f * Degrees;
constexpr float CloseBy = 320.0f;
constexpr std::int32_t SearchHalfSize = 448;
constexpr std::int32_t WalkAnimation = 788;
constexpr std::int32_t Stretch = 782;
constexpr std::int32_t Sniff = 786;

} // namespace

TameWolfCombatant::TameWolfCombatant(int npc) : WolfCombatant(npc) {}

void TameWolfCombatant::resetCombatState()
{
    WolfCombatant::resetCombatState();
    attackRange = 192;
    homeRange = 2560;
    noticeRange = DefaultNoticeRange;
    if (QOMovementCon* c = controller()) {
        c->setTravelType(QOMovementCon::WALK, true);
        c->setStepHeight(20.0f);
        if (auto* wolf = dynamic_cast<WolfMovementController*>(c))
            wolf->setTurnRate(Pi / 2.0f);
    }
    mode = Calm;
    bleeds = 0;
    engaged = 1;
    deathSplatScale = 0.7f;
    poolScale = 0.7f;
}

bool TameWolfCombatant::combatStep(std::uint32_t frameStep)
{
    const QOMovementCon* c = controller();
    // A move in progress is left to finish; no state is chosen until the controller stops moving.
    if (!tickStun(frameStep) || (c && (c->state() & QOMovementCon::Moving)))
        return false;
    tickRest();
    if (!chooseWhenReady())
        waitCheck();
    return false;
}

void TameWolfCombatant::actOn(std::int32_t state)
{
    // Noticing waits for its clip, going home turns on the way, and a tame wolf never snarls.
    switch (state) {
    case Notice:
        noticeTarget();
        awaitClip();
        break;
    case GoHome:
        goHome();
        break;
    case Threaten:
        break;
    default:
        WolfCombatant::actOn(state);
        break;
    }
}

void TameWolfCombatant::actIdle()
{
    // Four idle steps in five stroll, or do nothing once attacks are exhausted; of the rest, three
    // in four play clip B and one in four clip D, which makes 15 and 5 percent overall.
    if (randomInRange(0, 4) != 0) {
        if (!attacksExhausted()) {
            wander(100.0f, 300.0f, 0, true);
            moveDone = 0;
        }
        return;
    }
    if (randomInRange(0, 3) != 0)
        playIdleB();
    else
        playIdleD();
    awaitClip();
}

void TameWolfCombatant::noticeTarget()
{
    if (mode == Roused) {
        attack();
    } else if (beast::chance(2)) {
        playIdleA();
    } else {
        playIdleB();
    }
}

void TameWolfCombatant::chase()
{
    if (mode == Roused)
        return;
    // Beyond 320 units, three tries in four approach, and only after the turn to within 15 degrees
    // is done; otherwise attack is called, which for a calm wolf brings no bite.
    if (!isTargetWithin(CloseBy) && randomInRange(0, 3) != 0) {
        if (turning() || !faceTarget(ChaseFacing))
            return;
        if (!attacksExhausted() && target != -1) {
            approachTarget(target, 240.0f, randomInRange(0, 1), false, false);
            moveDone = 0;
        }
        return;
    }
    attack();
}

void TameWolfCombatant::attack()
{
    Combatant::attack();
    if (mode == Roused) {
        // The bite waits for its own clip or time.
        bite();
        return;
    }
    // Straight after a chase the stroll is ruled out, so a wolf that has just come near stays for
    // a clip.
    if (beast::chance(2) && previousState != Chase) {
        wander(100.0f, 200.0f, 0, false);
        moveDone = 0;
        waitFor(static_cast<std::uint32_t>(randomInRange(1500, 2500)));
        return;
    }
    switch (randomInRange(0, 2)) {
    case 0:
        playIdleB();
        break;
    case 1:
        playIdleA();
        break;
    default:
        playIdleD();
        break;
    }
    awaitClip();
}

void TameWolfCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    wolfReaction(attacker, hitDirection, amount, value, kind, bleed);
    // Tested before mode is set, so the hit that rouses the wolf here does not send it home; a
    // later hit that finds it Roused does.
    if (mode == Roused) {
        currentState = GoHome;
        goHome();
    }
    mode = Roused;
}

void TameWolfCombatant::onUsed()
{
    Item* avatar = RoamingCombatant::avatarBody();
    if (!avatar)
        return;
    // A use while the wolf faces more than 20 degrees away only turns it; a later use, once it
    // faces the avatar, plays the clip.
    if (!isFacing(0, UseFacing)) {
        if (QOMovementCon* c = controller())
            c->facePoint(RoamingCombatant::itemPosition(*avatar), -1);
        return;
    }
    playIdleA();
}

void TameWolfCombatant::onAnimContact(int animation, int /*marker*/)
{
    switch (animation) {
    // The blow is struck at the clip's contact mark, not when attack starts the bite.
    case BiteAnimation:
        if (combatSystem)
            combatSystem->strike(*this, 4);
        break;
    case Sniff:
        playCreatureSound(CreatureSound::Notice);
        break;
    case 783:
        playCreatureSound(CreatureSound::Reserved2);
        break;
    case Stretch:
        playCreatureSound(beast::chance(2) ? CreatureSound::Reserved0 : CreatureSound::Reserved1);
        break;
    default:
        break;
    }
}

void TameWolfCombatant::playIdleA()
{
    playWolfClip(Sniff, 200, false);
}

void TameWolfCombatant::playIdleD()
{
    playWolfClip(Stretch, 200, false);
}

std::int32_t TameWolfCombatant::turnAnimationFor(const Vector3& /*point*/)
{
    return WalkAnimation;
}

bool TameWolfCombatant::findNearbyItem()
{
    const Vector3 at = position();
    ItemSearch search;
    for (Item* item = search.startInRect(WorldPoint(at), SearchHalfSize, ItemSearch::fullOnly); item;
         item = search.next()) {
        // Skipping the last find makes repeated calls move on: with A and B in the area they give,
        // say, A, B, A. With A alone the second call fails and clears the memory, so the third
        // finds A again.
        if (item == lastFoundItem.get() || item == bodyItem())
            continue;
        lastFoundItem = ItemHandle(item);
        foundItemPosition = RoamingCombatant::itemPosition(*item);
        return true;
    }
    lastFoundItem = ItemHandle();
    return false;
}

void TameWolfCombatant::seekItem()
{
    if (findNearbyItem())
        moveToPoint(Vector3(foundItemPosition.x, foundItemPosition.y, 0.0f), -1.0f, 0, false, false);
}

bool TameWolfCombatant::save(std::FILE* stream) const
{
    return SaveStream::writeI32(saveVersion, stream) && SaveStream::writeI32(mode, stream) &&
           WolfCombatant::save(stream);
}

bool TameWolfCombatant::load(std::FILE* stream)
{
    std::int32_t version = 0, loadedMode = Calm;
    if (!SaveStream::readI32(version, stream) || version != saveVersion || !SaveStream::readI32(loadedMode, stream) ||
        !WolfCombatant::load(stream))
        return false;
    // Set last, so a refused or broken record does not put its mode in place.
    mode = loadedMode;
    return true;
}
