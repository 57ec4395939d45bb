/*
 * Runs an NPC's use of nearby things as small state machines: a constructor looks for a thing and
 * keeps it in targetItem_, update steps phase_ through walk, turn and action, and the animation
 * callbacks carry on from there. The words_ slots hold retry counts, pause timers and queued
 * animations, and the same slot means something different from one activity to the next. A failed
 * search sets windingDown_, and the callbacks then lead to requestStop, through a closing
 * animation where there is one. The terminate overrides release a claimed thing or restore a
 * hidden book. The bed activity reuses the chair's approach, settling and rising.
 */
#include "npc/ActivityFurniture.h"

#include "core/Random.h"
#include "core/ScalarMath.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ActivityWorld.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/LoiterSounds.h"
#include "npc/NPCRecord.h"
#include "npc/ReachAnimations.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <cmath>

namespace activityfurniture {

constexpr float pi = 3.14159265f;
constexpr std::uint32_t taken = ActivityQuery::takenFlag;
constexpr int standPointNumber = 133;
constexpr int seatedProperty = 88;
constexpr int bookProperty = 32;
// The closing 0 ends the list, as it does in the other type lists handed to pickRandomNearItem.
constexpr int bookTypes[] = {826, 827, 893, 1291, 1292, 1293, 3450, 3451, 0};

Vector3 positionOf(const Item* item)
{
    const WorldPoint p = item->getWorldPosition();
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

bool shown(const Item* item)
{
    return Item::isLive(item) && (item->flags() & Item::flagShown);
}

// Changes just the taken bit and keeps the item's other flags: flags 0x0003 become 0x4003 when on
// and 0x0003 again when off. An item that is no longer live is ignored, so callers can pass
// whatever targetItem_ yields.
void setTaken(Item* item, bool on)
{
    if (Item::isLive(item))
        item->setFlags(on ? item->flags() | taken : item->flags() & ~taken);
}

// Attachment point 133 of the thing, its position without one.
Vector3 standSpot(Item* thing)
{
    Vector3 point = positionOf(thing);
    if (const ActivityWorld& world = ActivityWorld::get(); world.attachPoint)
        world.attachPoint(thing, standPointNumber, point);
    return point;
}

// Takes the turn about the vertical axis from the quaternion, for which z = sin(a/2) and w =
// cos(a/2). With z and w both 0.7071, atan2 gives pi/4 and the heading is pi/2. The x and y parts
// are ignored, so a tilted item gives only an approximate heading.
float headingOf(const Item* item)
{
    const Quaternion q = item->getOrientation();
    return normalizeAngle(2.0f * std::atan2(q.z, q.w));
}

// Between 3000 and 5999 ms, random so that NPCs that fail together don't all try again in the same
// frame.
std::int32_t retryPause()
{
    return 3000 + randomBelow(3000);
}

} // namespace activityfurniture

// Lean on a wall -------------------------------------------------------------------------------

ActivityLeanOnWall::ActivityLeanOnWall()
{
    setName("ActivityLeanOnWall");
    procType = type;
}

// words_[0] counts the changes of marker that are followed by a pause. The marker is claimed here,
// before the walk starts, so that another NPC's search passes over it while this one is still on
// its way.
ActivityLeanOnWall::ActivityLeanOnWall(int npc) : ActivityBase(npc)
{
    setName("ActivityLeanOnWall");
    procType = type;
    words_[0] = 5;
    Item* marker = findNearestItem(body(), markerType, 320, 100, 30, nullptr);
    if (marker) {
        targetItem_ = marker;
        activityfurniture::setTaken(marker, true);
    } else {
        windingDown_ = 1;
    }
}

// Each phase issues one step and moves on: 0 walks, 1 turns, 2 starts the lean. Phase -1 matches
// no branch, so from then on the animation callbacks drive the activity, while the marker is still
// checked on each update.
void ActivityLeanOnWall::update()
{
    Item* marker = targetItem_.get();
    // A marker that has gone is handled like a blocked path: onPathFailed looks for another one or
    // winds down.
    if (!Item::isLive(marker)) {
        onPathFailed();
        return;
    }
    // The pause after a change of marker; phase_ is already back at 0, so the walk to the new
    // marker begins once the time has run out.
    if (words_[1] > 0) {
        restoreIdleAnimation();
        words_[1] -= static_cast<std::int32_t>(frameMs());
        return;
    }
    if (phase_ == 0) {
        const WorldPoint p = marker->getWorldPosition();
        startWalkTo(p.x, p.y, 100.0f, 0);
        phase_ = 1;
    } else if (phase_ == 1) {
        // The NPC's heading is the marker's less a quarter turn: a marker at pi/2 gives heading 0.
        const float heading = normalizeAngle(activityfurniture::headingOf(marker) - activityfurniture::pi / 2);
        const float yaw = moveCon_ ? moveCon_->getTargetYaw() : 0.0f;
        // Differences up to 0.05 radians, about 3 degrees, are left alone, which spares a turn
        // that would hardly be seen.
        if (std::fabs(normalizeAngle(yaw - heading)) > 0.05f)
            if (const ActivityWorld& world = ActivityWorld::get(); world.startTurnToAngle)
                world.startTurnToAngle(npcIndex_, heading);
        phase_ = 2;
    } else if (phase_ == 2) {
        phase_ = -1;
        playLoiterSound(body());
        pendingAnimation_ = 469;
    }
}

// Swaps the marker for another one. The old one is passed to the search as excluded, because its
// taken flag is cleared here and would no longer keep it out of later searches. With no other
// marker the activity lets go and winds down.
void ActivityLeanOnWall::onPathFailed()
{
    Item* current = targetItem_.get();
    Item* other = findNearestItem(body(), markerType, 320, 100, 30, Item::isLive(current) ? current : nullptr);
    activityfurniture::setTaken(current, false);
    if (!other) {
        targetItem_.release();
        windingDown_ = 1;
        return;
    }
    targetItem_ = other;
    activityfurniture::setTaken(other, true);
    phase_ = 0;
    // Starting from 5, the first five changes leave words_[0] at 4 down to 0 and set a pause;
    // later ones set none.
    if (--words_[0] >= 0)
        words_[1] = activityfurniture::retryPause();
}

// 469 is followed by 467, which is queued again each time it ends. When winding down, 468 is
// queued unless it is already the current animation, and only its end asks to stop.
void ActivityLeanOnWall::onAnimationDone(std::int32_t anim)
{
    if (!isWindingDown()) {
        pendingAnimation_ = 467;
        return;
    }
    if (anim == 468)
        requestStop();
    else if (currentAnimation_ != 468)
        pendingAnimation_ = 468;
}

// In phase -1 the lean has been asked for, so the ending is left to onAnimationDone and its
// closing 468. In an earlier phase there is nothing to close and the activity fails at once.
void ActivityLeanOnWall::finishUpdate()
{
    if (phase_ != -1)
        fail();
}

void ActivityLeanOnWall::terminate()
{
    activityfurniture::setTaken(targetItem_.get(), false);
    ActivityBase::terminate();
}

// Hammer at an anvil ---------------------------------------------------------------------------

ActivityHammerAtAnvil::ActivityHammerAtAnvil()
{
    setName("ActivityHammerAtAnvil");
    procType = type;
}

// words_[0] is the number of path failures allowed, words_[1] the rest between bouts in ms, and
// words_[2] the animation that follows the rest, with -1 for none. Unlike the wall marker, the
// anvil is not flagged as taken.
ActivityHammerAtAnvil::ActivityHammerAtAnvil(int npc) : ActivityBase(npc)
{
    setName("ActivityHammerAtAnvil");
    procType = type;
    words_[0] = 5;
    words_[2] = -1;
    if (Item* anvil = findNearestItem(body(), anvilType, 1408, 512, 1, nullptr))
        targetItem_ = anvil;
    else
        windingDown_ = 1;
}

void ActivityHammerAtAnvil::update()
{
    if (words_[1] > 0) {
        restoreIdleAnimation();
        words_[1] -= static_cast<std::int32_t>(frameMs());
        return;
    }
    // Reached only when the rest is over, since the timer branch above returns first. Setting
    // words_[2] back to -1 makes the opening 438 go out once per rest.
    if (words_[2] != -1) {
        pendingAnimation_ = words_[2];
        words_[2] = -1;
    }
    Item* anvil = targetItem_.get();
    if (!activityfurniture::shown(anvil)) {
        windingDown_ = 1;
        return;
    }
    if (phase_ == 0) {
        const Vector3 spot = activityfurniture::standSpot(anvil);
        startWalkTo(static_cast<std::int32_t>(spot.x), static_cast<std::int32_t>(spot.y), 130.0f, 0);
        phase_ = 1;
    } else if (phase_ == 1) {
        faceToward(activityfurniture::positionOf(anvil), 0.0f, 0.05f);
        phase_ = 2;
    } else if (phase_ == 2) {
        phase_ = -1;
        Item* hammer = npcRecord_->getEquipped(1);
        Item* tongs = npcRecord_->getEquipped(0);
        // Both hands must hold the right tool, the hammer in slot 1 and the tongs in slot 0. If
        // either is wrong, both are fetched before anything is equipped, so the hands are not
        // changed for an incomplete pair.
        if (!(hammer && hammer->type() == hammerType && tongs && tongs->type() == tongsType)) {
            Item* newHammer = npcRecord_->ensureHasItem(hammerType);
            Item* newTongs = npcRecord_->ensureHasItem(tongsType);
            if (newHammer && newTongs) {
                npcRecord_->equipItem(1, newHammer);
                npcRecord_->equipItem(0, newTongs);
            } else {
                windingDown_ = 1;
            }
        }
        pendingAnimation_ = 438;
    }
}

void ActivityHammerAtAnvil::onPathFailed()
{
    phase_ = 0;
    // From 5, five failures lead to a new walk from phase 0; the sixth takes the count to -1 and
    // winds down.
    if (--words_[0] < 0)
        windingDown_ = 1;
}

// Registers the sound against the animation number each time a strike is queued. Without a body or
// without the sound hook the strike still plays, just silently.
void ActivityHammerAtAnvil::queueStrike(std::int32_t anim)
{
    pendingAnimation_ = anim;
    if (const ActivityWorld& world = ActivityWorld::get(); world.addCategorySound && body())
        world.addCategorySound(npcIndex_, anim, body(), "Reserved 0", anvilType);
}

// A bout runs 438, then 439 over and over, then 440. After 440 the NPC rests 2000 to 4999 ms and
// update starts the next bout with 438. When winding down, 440 closes the bout, and its end asks
// to stop.
void ActivityHammerAtAnvil::onAnimationDone(std::int32_t anim)
{
    if (!isWindingDown()) {
        if (anim == 440) {
            words_[2] = 438;
            words_[1] = 2000 + randomBelow(3000);
        } else if (anim == 439) {
            // Draws 0, 1 and 2 out of 20 end the bout, a 15 percent chance after each 439.
            queueStrike(randomBelow(20) <= 2 ? 440 : 439);
        } else {
            queueStrike(439);
        }
        return;
    }
    if (anim == 440)
        requestStop();
    else if (currentAnimation_ != 440)
        queueStrike(440);
}

// Read a book ----------------------------------------------------------------------------------

ActivityReadBook::ActivityReadBook()
{
    setName("ActivityReadBook");
    procType = type;
}

// words_[2] remembers the take or put animation, so the callbacks can tell it from others;
// words_[3] is 1 while the shelf book is hidden and counts as taken.
ActivityReadBook::ActivityReadBook(int npc) : ActivityBase(npc)
{
    setName("ActivityReadBook");
    procType = type;
    words_[0] = 5;
    words_[2] = -1;
    if (Item* book = pickBook(nullptr))
        targetItem_ = book;
    else
        windingDown_ = 1;
}

Item* ActivityReadBook::pickBook(Item* excluded) const
{
    return pickRandomNearItem(activityfurniture::bookTypes, 320, body(), 100, 37, excluded);
}

// Phases 0 to 2 walk, turn and reach for the book. Phase 3 waits for the reach to end, 4 is
// reading, 5 looks for another book and 6 puts the book back. Phases 3, 4 and 6 have no case here
// because the animation callbacks move them on.
void ActivityReadBook::update()
{
    if (words_[1] >= 1) {
        restoreIdleAnimation();
        words_[1] -= static_cast<std::int32_t>(frameMs());
        return;
    }
    Item* book = targetItem_.get();
    // This check comes before the switch, so phases 0 to 2 can use book without a test of their
    // own: a book that is gone always leads to phase 5.
    if (!activityfurniture::shown(book))
        phase_ = 5;
    switch (phase_) {
    case 0: {
        const WorldPoint p = book->getWorldPosition();
        startWalkTo(p.x, p.y, 100.0f, 0);
        phase_ = 1;
        break;
    }
    case 1:
        faceToward(activityfurniture::positionOf(book), 0.0f, 0.05f);
        phase_ = 2;
        break;
    case 2:
        words_[2] = pendingAnimation_ = getAnimation(body(), activityfurniture::positionOf(book));
        phase_ = 3;
        break;
    case 5:
        // The book just given up is excluded so that the random pick can't return it; one that is
        // no longer live needs no exclusion.
        if (Item* other = pickBook(Item::isLive(book) ? book : nullptr)) {
            targetItem_ = other;
            phase_ = 0;
            if (--words_[0] >= 0)
                words_[1] = activityfurniture::retryPause();
        } else {
            windingDown_ = 1;
        }
        break;
    default:
        break;
    }
}

// Marker 1 is the moment in the reach at which the book changes hands. The book itself stays in
// the world, hidden and not solid, while the NPC is given a separate item of type 893 to hold. In
// phase 6 the same marker brings the shelf book back and empties the hand.
void ActivityReadBook::onAnimationMarker(std::int32_t anim, std::int32_t marker)
{
    Item* book = targetItem_.get();
    if (anim != words_[2] || marker != 1 || !Item::isLive(book) || book->isContained())
        return;
    // The book must still be within 100 units when the hand reaches it. Otherwise words_[3] stays
    // unset and onAnimationDone goes on to another book.
    if (distanceBetween(activityfurniture::positionOf(book), recordPosition()) >= 100.0f)
        return;
    if (phase_ == 3) {
        book->setProperty(activityfurniture::bookProperty, 255);
        book->setFlags((book->flags() | Item::flagHidden) & ~Item::flagSolid);
        words_[3] = 1;
        Item* held = npcRecord_->getEquipped(1);
        if (!(held && held->type() == heldBookType))
            if (Item* copy = npcRecord_->giveNewItem(heldBookType))
                npcRecord_->equipItem(1, copy);
    } else if (phase_ == 6) {
        npcRecord_->unequipSlot(1, false);
        book->setProperty(activityfurniture::bookProperty, 0);
        book->setFlags((book->flags() & ~Item::flagHidden) | Item::flagSolid);
        words_[3] = 0;
    }
}

void ActivityReadBook::onAnimationDone(std::int32_t anim)
{
    if (!isWindingDown()) {
        if (phase_ == 3) {
            // The end of the reach alone is not enough: words_[3] shows that the marker really
            // took the book. Without it phase 5 picks another one.
            if (anim == words_[2] && words_[3]) {
                pendingAnimation_ = 442;
                phase_ = 4;
            } else {
                phase_ = 5;
            }
        } else {
            pendingAnimation_ = 443;
        }
        return;
    }
    // Only in phase 4 is there an open book to close. Reading ends with 444, then the put
    // animation in phase 6, whose end comes back here and asks to stop.
    if (phase_ != 4) {
        requestStop();
    } else if (anim == 444) {
        Item* book = targetItem_.get();
        words_[2] = pendingAnimation_ = Item::isLive(book) ? putAnimation(body(), activityfurniture::positionOf(book)) : -1;
        phase_ = 6;
    } else if (currentAnimation_ != 444) {
        pendingAnimation_ = 444;
    }
}

// Phases 2, 3, 4 and 6 are left to finish through the animation callbacks; in 0, 1 and 5 no reach
// is under way, so the activity fails directly.
void ActivityReadBook::finishUpdate()
{
    if (phase_ != 2 && phase_ != 3 && phase_ != 4 && phase_ != 6)
        fail();
}

// Covers an end between the marker that takes the book and the one that returns it, when the shelf
// book would otherwise stay hidden and not solid. Clearing words_[3] keeps the restore from
// running twice.
void ActivityReadBook::terminate()
{
    // A book still in hand goes back onto its shelf.
    if (Item* book = targetItem_.get(); words_[3] && Item::isLive(book)) {
        book->setProperty(activityfurniture::bookProperty, 0);
        book->setFlags((book->flags() & ~Item::flagHidden) | Item::flagSolid);
        words_[3] = 0;
    }
    ActivityBase::terminate();
}

// Touch, get or put ----------------------------------------------------------------------------

ActivityTouchGetPut::ActivityTouchGetPut()
{
    setName("ActivityTouchGetPut");
    procType = type;
}

// variant 0 touches, 1 takes and 2 puts down. The low 16 bits of activityArg pack two values: the
// top three bits slow the animation by a tenth each step, the other 13 are the tag to search for.
// 0x4005 gives speed 0.8 and tag 5. Without a record the value is 0, which is the case with no
// tag.
ActivityTouchGetPut::ActivityTouchGetPut(int npc, int variant) : ActivityBase(npc)
{
    setName("ActivityTouchGetPut");
    procType = type;
    words_[0] = variant;
    const std::uint16_t g = npcRecord_ ? static_cast<std::uint16_t>(npcRecord_->activityArg) : 0;
    animationSpeed_ = 1.0f - 0.1f * static_cast<float>(g >> 13);
    const int tag = g & 0x1FFF;
    if (tag == 0) {
        releaseHandsAtEnd_ = 1;
        terminate();
        return;
    }
    // Putting needs a place to put things, so variant 2 accepts only tagged items of type 1134;
    // the others take whatever carries the tag.
    Item* target = variant == 2
        ? findNearestTaggedItemOfType(body(), 1134, tag, 1408, 1000, 2, nullptr)
        : findNearestTaggedItem(body(), tag, 1408, 1000, 1, nullptr);
    if (!target) {
        terminate();
        return;
    }
    targetItem_ = target;
    const Vector3 at = activityfurniture::positionOf(target);
    faceToward(at, 0.0f, 0.05f);
    words_[1] = variant == 0 ? touchAnimation(body(), at) : variant == 1 ? getAnimation(body(), at) : putAnimation(body(), at);
}

void ActivityTouchGetPut::update()
{
    // phase_ lets the animation chosen in the constructor go out just once.
    if (phase_ == 0) {
        phase_ = 1;
        pendingAnimation_ = words_[1];
    }
}

// The item moves at marker 1 of the reach, not at its end. A take is skipped if the item has
// meanwhile gone into a container; a put moves what slot 1 held to the target's position. Variant
// 0 changes nothing.
void ActivityTouchGetPut::onAnimationMarker(std::int32_t anim, std::int32_t marker)
{
    if (anim != words_[1] || marker != 1)
        return;
    Item* target = targetItem_.get();
    if (!Item::isLive(target))
        return;
    if (words_[0] == 1 && !target->isContained()) {
        npcRecord_->equipItem(1, target);
    } else if (words_[0] == 2) {
        if (Item* dropped = npcRecord_->unequipSlot(1, true))
            ItemHandle(dropped).moveTo(target->getWorldPosition(), false);
    }
}

// Sit in a chair -------------------------------------------------------------------------------

ActivitySitInChair::ActivitySitInChair()
{
    setName("ActivitySitInChair");
    procType = type;
}

ActivitySitInChair::ActivitySitInChair(int npc) : ActivitySitInChair(npc, chairType) {}

// Shared by chair and bed. A bed returns early because the derived constructor makes its own
// search. For a chair, property 88 is set as soon as the chair is claimed, before the NPC has
// reached it.
ActivitySitInChair::ActivitySitInChair(int npc, int thingType) : ActivityBase(npc), thingType_(thingType)
{
    setName("ActivitySitInChair");
    procType = type;
    words_[0] = 5;
    if (thingType != chairType || !npcRecord_)
        return;
    const int types[] = {chairType, 0};
    const std::int32_t flags = (npcRecord_->activityArg & 1) ? 49 : 53;
    if (Item* chair = pickRandomNearItem(types, 320, body(), 100, flags, nullptr)) {
        targetItem_ = chair;
        activityfurniture::setTaken(chair, true);
        chair->setProperty(activityfurniture::seatedProperty, 1);
    } else {
        windingDown_ = 1;
    }
}

Vector3 ActivitySitInChair::standPoint() const
{
    return Vector3(static_cast<float>(words_[4]), static_cast<float>(words_[5]), static_cast<float>(words_[6]));
}

// Needs a live thing in phases 0 and 1. waitOrApproach guarantees that by moving to phase 3 first
// when the thing is gone, so call it through there.
bool ActivitySitInChair::approach()
{
    Item* thing = targetItem_.get();
    if (phase_ == 0) {
        const Vector3 spot = activityfurniture::standSpot(thing);
        startWalkTo(static_cast<std::int32_t>(spot.x), static_cast<std::int32_t>(spot.y), 50.0f, 0);
        phase_ = 1;
        return true;
    }
    if (phase_ == 1) {
        // The offset of pi turns the NPC's back to the thing, ready to sit or lie down.
        faceToward(activityfurniture::positionOf(thing), activityfurniture::pi, 0.05f);
        phase_ = 2;
        return true;
    }
    return false;
}

// Slides the controller to the midpoint between it and the attachment point, at its own height,
// and stores a place to stand up one unit further from that point. With the controller at x 100
// and the point at x 60, y equal, it slides to 80 and later stands at 101.
void ActivitySitInChair::settle(std::int32_t anim, std::int32_t idle)
{
    Item* thing = targetItem_.get();
    const Vector3 s = activityfurniture::standSpot(thing);
    const Vector3 c = moveCon_ ? moveCon_->getPositionRef() : recordPosition();
    const Vector3 halfway(c.x + (s.x - c.x) / 2, c.y + (s.y - c.y) / 2, c.z);
    const ActivityWorld& world = ActivityWorld::get();
    if (world.settleTo)
        world.settleTo(npcIndex_, halfway);
    const float dx = c.x - s.x;
    const float dy = c.y - s.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // When both points coincide there is no direction and the division would be by zero, so the
    // controller's own position is used.
    const Vector3 stand = length > 0.0f ? Vector3(c.x + dx / length, c.y + dy / length, c.z) : c;
    words_[4] = static_cast<std::int32_t>(stand.x);
    words_[5] = static_cast<std::int32_t>(stand.y);
    words_[6] = static_cast<std::int32_t>(stand.z);
    playAnimation(anim, 150, 0, idle);
    words_[2] = 1;
}

// Meant to be called on every update while ending. The first call starts the rise and a 1500 ms
// timer; clearing words_[2] keeps later calls from starting it again. Each call, the first
// included, takes off the frame time: at 16 ms a frame, the 94th ends the activity.
void ActivitySitInChair::getUp(std::int32_t anim)
{
    const ActivityWorld& world = ActivityWorld::get();
    if (words_[2]) {
        playAnimation(anim, 150, 0, 172);
        words_[2] = 0;
        words_[3] = 1500;
        if (world.rise)
            world.rise(npcIndex_, standPoint());
    }
    words_[3] -= static_cast<std::int32_t>(frameMs());
    if (words_[3] <= 0) {
        if (world.endSettle)
            world.endSettle(npcIndex_);
        fail();
    }
}

// Clears the old thing's marks even when no other is found, so that it isn't left claimed. chair
// is true for chairs only, since property 88 isn't used on beds.
void ActivitySitInChair::replaceThing(bool chair)
{
    Item* current = targetItem_.get();
    if (chair && Item::isLive(current))
        current->setProperty(activityfurniture::seatedProperty, 0);
    const int types[] = {thingType_, 0};
    Item* other = pickRandomNearItem(types, 320, body(), 100, 49, Item::isLive(current) ? current : nullptr);
    activityfurniture::setTaken(current, false);
    if (!other) {
        targetItem_.release();
        windingDown_ = 1;
        return;
    }
    targetItem_ = other;
    activityfurniture::setTaken(other, true);
    if (chair)
        other->setProperty(activityfurniture::seatedProperty, 1);
    phase_ = 0;
    if (--words_[0] >= 0)
        words_[1] = activityfurniture::retryPause();
}

bool ActivitySitInChair::waitOrApproach()
{
    if (words_[1] >= 1) {
        restoreIdleAnimation();
        words_[1] -= static_cast<std::int32_t>(frameMs());
        return true;
    }
    if (!activityfurniture::shown(targetItem_.get()))
        phase_ = 3;
    return approach();
}

void ActivitySitInChair::update()
{
    if (waitOrApproach())
        return;
    // phase_ stays at 2 while seated, so words_[2] is what keeps settle from running on every
    // update.
    if (phase_ == 2 && !words_[2])
        settle(336, 605);
    else if (phase_ == 3)
        replaceThing(true);
}

void ActivitySitInChair::finishUpdate()
{
    getUp(338);
}

// Also serves an activity cut off while still seated: the NPC is put on the stored stand-up point,
// through the teleport hook when it is active here, otherwise by moving its item. After a normal
// rise words_[2] is already 0 and this is skipped.
void ActivitySitInChair::terminate()
{
    Item* thing = targetItem_.get();
    activityfurniture::setTaken(thing, false);
    if (thingType_ == chairType && Item::isLive(thing))
        thing->setProperty(activityfurniture::seatedProperty, 0);
    if (words_[2] && npcRecord_) {
        words_[2] = 0;
        const ActivityWorld& world = ActivityWorld::get();
        if (isActiveHere() && world.teleport)
            world.teleport(npcIndex_, standPoint());
        else if (Item* item = body())
            ItemHandle(item).moveTo(WorldPoint(standPoint()), false);
        // Back on its feet, the controller walks, animates and collides again.
        if (world.endSettle)
            world.endSettle(npcIndex_);
    }
    ActivityBase::terminate();
}

// Sleep in a bed -------------------------------------------------------------------------------

ActivitySleepInBed::ActivitySleepInBed()
{
    setName("ActivitySleepInBed");
    procType = type;
    thingType_ = bedType;
}

// Block word 0 keeps the dying flag and block word 1 the delay before the bounds change. An NPC
// that already has PostureB winds down without claiming a bed.
ActivitySleepInBed::ActivitySleepInBed(int npc, bool dying) : ActivitySitInChair(npc, bedType)
{
    setName("ActivitySleepInBed");
    procType = type;
    setBlockWord(0, dying ? 1 : 0);
    if (!npcRecord_)
        return;
    if (npcRecord_->stateFlags & NPCStateFlag::PostureB) {
        windingDown_ = 1;
        return;
    }
    const int types[] = {bedType, 0};
    const std::int32_t flags = (npcRecord_->activityArg & 1) ? 49 : 53;
    if (Item* bed = pickRandomNearItem(types, 320, body(), 100, flags, nullptr)) {
        targetItem_ = bed;
        activityfurniture::setTaken(bed, true);
        words_[7] = isOtherSideBed() ? 1 : 0;
    } else {
        windingDown_ = 1;
    }
    // Set after the PostureB test above; set earlier, it would make this activity reject itself.
    if (dying)
        npcRecord_->stateFlags |= NPCStateFlag::PostureB;
}

bool ActivitySleepInBed::isOtherSideBed() const
{
    const Item* bed = targetItem_.get();
    return Item::isLive(bed) && (bed->type() == 559 || bed->type() == 560 || bed->type() == 561);
}

void ActivitySleepInBed::update()
{
    if (waitOrApproach())
        return;
    const ActivityWorld& world = ActivityWorld::get();
    if (phase_ == 2 && !words_[2]) {
        if (otherSide())
            settle(474, 473);
        else
            settle(471, 470);
        setBlockWord(1, 3000);
        if (dying()) {
            npcRecord_->stateFlags |= NPCStateFlag::PostureB;
            if (world.setBed)
                world.setBed(npcIndex_, targetItem_.get());
            // The body stays in the bed.
            words_[2] = 0;
            fail();
        }
    } else if (phase_ == 2) {
        // Three seconds after lying down the bounds are changed. The timer is then at or below 0,
        // so this happens once per settling.
        const std::int32_t settleTimer = blockWord(1);
        if (settleTimer > 0) {
            setBlockWord(1, settleTimer - static_cast<std::int32_t>(frameMs()));
            if (blockWord(1) <= 0 && world.fixBounds)
                world.fixBounds(npcIndex_, true);
        }
    } else if (phase_ == 3) {
        replaceThing(false);
    }
}

// The bounds go back before getUp, which clears words_[2]; that same clearing makes later calls
// skip this step.
void ActivitySleepInBed::finishUpdate()
{
    if (words_[2])
        if (const ActivityWorld& world = ActivityWorld::get(); world.fixBounds)
            world.fixBounds(npcIndex_, false);
    getUp(otherSide() ? 475 : 472);
}

void ActivitySleepInBed::terminate()
{
    // Must come before the chair's terminate, which clears words_[2].
    if (words_[2])
        if (const ActivityWorld& world = ActivityWorld::get(); world.fixBounds)
            world.fixBounds(npcIndex_, false);
    ActivitySitInChair::terminate();
}

// Drink ----------------------------------------------------------------------------------------

ActivityDrink::ActivityDrink()
{
    setName("ActivityDrink");
    procType = type;
}

// Either cup type already in slot 1 is kept; otherwise one of the two is picked at random.
// words_[0] at 0 makes the first drink start without a pause.
ActivityDrink::ActivityDrink(int npc) : ActivityBase(npc)
{
    setName("ActivityDrink");
    procType = type;
    if (!npcRecord_)
        return;
    Item* cup = npcRecord_->getEquipped(1);
    if (!(cup && (cup->type() == 802 || cup->type() == 821))) {
        cup = npcRecord_->ensureHasItem(randomBelow(2) == 0 ? 802 : 821);
        if (cup)
            npcRecord_->equipItem(1, cup);
        else
            windingDown_ = 1;
    }
    words_[0] = 0;
    words_[1] = 426 + randomBelow(3);
}

// words_[1] holds the next drink, 426 to 428, and is -1 while one is playing. The early return
// then leaves the running drink alone until onAnimationDone chooses another and a pause of 1000 to
// 3999 ms.
void ActivityDrink::update()
{
    if (words_[1] == -1)
        return;
    if (words_[0] < 1) {
        pendingAnimation_ = words_[1];
        words_[1] = -1;
    } else {
        restoreIdleAnimation();
        words_[0] -= static_cast<std::int32_t>(frameMs());
    }
}

void ActivityDrink::onAnimationDone(std::int32_t)
{
    if (isWindingDown()) {
        requestStop();
        return;
    }
    words_[1] = 426 + randomBelow(3);
    words_[0] = 1000 + randomBelow(3000);
}

void ActivityDrink::finishUpdate()
{
    // A value other than -1 means the NPC is between drinks and can stop now; during a drink,
    // onAnimationDone asks to stop when it ends.
    if (words_[1] != -1)
        fail();
}
