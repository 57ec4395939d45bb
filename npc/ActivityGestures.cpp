/*
 * Drives activities made up mostly of animations: idle and listening gestures, praying, a single
 * chosen gesture, turning to face something, creature idling and begging. Constructors choose a
 * first animation or target, update hands out animations after a pause or moves the NPC, and
 * onAnimationDone picks what follows. Several animations come as an opening, a repeated middle and
 * a closing, and winding down goes through the closing one before requestStop. phase_ holds the
 * current kind of gesture in the random and praying activities, but the step reached in begging.
 * Creature idling leaves its work to the Combatant.
 */
#include "npc/ActivityGestures.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "npc/ActivityWorld.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/LoiterSounds.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <cmath>

// Indexed by the low 12 bits of activityArg in ActivityGesture. The numbers have gaps, so an index
// can't be computed from an animation: 10 is 268 but 11 is 270. 1113 stands at both 117 and 118 on
// purpose, as the index decides its sound and prop; inserting an entry would shift every later
// gesture.
const std::array<std::int32_t, 121> gestureTable = {
    258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 270, 271, 272, 273, 274, 275, 276, 277, 278, 279,
    280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 301,
    302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 315, 316, 317, 318, 319, 320, 321, 324,
    325, 326, 340, 506, 581, 582, 583, 584, 703, 713, 805, 327, 328, 329, 330, 331, 332, 333, 334, 335, 336,
    337, 338, 339, 449, 450, 451, 460, 461, 462, 463, 464, 465, 466, 467, 468, 469, 470, 471, 472, 473, 474,
    475, 476, 477, 478, 605, 606, 607, 608, 936, 937, 1084, 1112, 1113, 1113, 1117, 426};

namespace activitygestures {

// An animation in three parts: start plays once, loop can repeat and end closes it.
struct Chain {
    std::int32_t start, loop, end;
};
constexpr Chain chains[] = {{438, 439, 440}, {442, 443, 444}, {450, 449, 451}, {469, 467, 468}, {477, 476, 478}, {582, 583, 584}};

// Finds the chain for a start or loop animation. An end animation gives null, since it has nothing
// left to close.
const Chain* chainOf(std::int32_t anim)
{
    for (const Chain& chain : chains)
        if (anim == chain.start || anim == chain.loop)
            return &chain;
    return nullptr;
}

Vector3 positionOf(Item* item)
{
    const WorldPoint p = item->getWorldPosition();
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

// From 0.50 to 0.89 of the normal rate, in steps of 0.01.
float randomSpeed()
{
    return 0.5f + 0.01f * static_cast<float>(randomBelow(40));
}

} // namespace activitygestures

// Random gestures ------------------------------------------------------------------------------

ActivityRandomGestures::ActivityRandomGestures()
{
    setName("ActivityRandomGestures");
    procType = type;
}

ActivityRandomGestures::ActivityRandomGestures(int npc) : ActivityRandomGestures(npc, true) {}

// pickFirst lets a derived class hold back the first choice. During this constructor pickNext is
// always this class's version, so a derived class with its own gestures has to make the call
// itself.
ActivityRandomGestures::ActivityRandomGestures(int npc, bool pickFirst) : ActivityBase(npc)
{
    setName("ActivityRandomGestures");
    procType = type;
    words_[0] = 0;
    words_[1] = -1;
    if (pickFirst)
        pickNext(-1);
}

// Tells whether a gesture with sound should be replaced: always while the body is already making a
// sound, otherwise for draws 21 to 99, so it passes 21 times in 100. It draws anew on each call,
// so ask once per choice.
bool ActivityRandomGestures::silencedKind() const
{
    Item* item = body();
    if (item && item->isSoundPlaying(true))
        return true;
    return randomBelow(100) > 20;
}

void ActivityRandomGestures::registerLoiterSound(std::int32_t anim)
{
    const ActivityWorld& world = ActivityWorld::get();
    if (world.addTemplateSound && body())
        world.addTemplateSound(npcIndex_, anim, body(), "Reserved 1",
                               npcRecord_->gender != 0 ? "Loiter Sounds - Female" : "Loiter Sounds - Male");
}

// Draws one of seven gestures and a pause of 1000 to 3999 ms. previous, with -1 for none, is
// redrawn until it differs. The substitutions come after that, so kind 2 can still follow itself:
// with previous 2, a drawn 1 that is silenced becomes 2.
void ActivityRandomGestures::pickNext(std::int32_t previous)
{
    words_[0] = 1000 + randomBelow(3000);
    animationSpeed_ = activitygestures::randomSpeed();
    std::int32_t kind = randomBelow(7);
    while (previous != -1 && kind == previous)
        kind = randomBelow(7);
    if (kind == 1 && silencedKind())
        kind = 2;
    // Kinds 4 to 6 need slot 0 empty; with something held there, kind 2 takes their place.
    if (kind >= 4 && !npcRecord_->isSlotEmpty(0))
        kind = 2;
    phase_ = kind;
    playLoiterSound(body());
    static constexpr std::int32_t gestures[7] = {264, 271, 494, 495, 496, 497, 498};
    words_[1] = gestures[kind];
    if (kind == 1)
        registerLoiterSound(271);
}

void ActivityRandomGestures::update()
{
    // The gesture goes out when the pause ends, and words_[1] becomes -1 so that it isn't handed
    // out again before the next pick.
    if (words_[0] < 1) {
        pendingAnimation_ = words_[1];
        words_[1] = -1;
    } else {
        restoreIdleAnimation();
        words_[0] -= static_cast<std::int32_t>(frameMs());
    }
}

void ActivityRandomGestures::onAnimationDone(std::int32_t)
{
    // phase_ still holds the kind just played, which pickNext uses to avoid a repeat.
    if (isWindingDown())
        requestStop();
    else
        pickNext(phase_);
}

// Listener -------------------------------------------------------------------------------------

ActivityListener::ActivityListener()
{
    setName("ActivityListener");
    procType = type;
}

// Passes false so that the base constructor doesn't choose from its own gestures, then picks here
// after turning to the speaker. activityArg is the item type to look for; 0 leaves the NPC facing
// as it is.
ActivityListener::ActivityListener(int npc) : ActivityRandomGestures(npc, false)
{
    setName("ActivityListener");
    procType = type;
    if (npcRecord_ && npcRecord_->activityArg != 0)
        if (Item* speaker = findNearestItem(body(), npcRecord_->activityArg, 1408, 1000, 2, nullptr))
            faceToward(activitygestures::positionOf(speaker), 0.0f, 0.05f);
    pickNext(-1);
}

void ActivityListener::pickNext(std::int32_t previous)
{
    words_[0] = 1000 + randomBelow(3000);
    animationSpeed_ = activitygestures::randomSpeed();
    std::int32_t kind = randomBelow(8);
    while (previous != -1 && kind == previous)
        kind = randomBelow(8);
    // Kind 7 is the one with sound; silenced, it becomes kind 1, animation 264.
    if (kind == 7 && silencedKind())
        kind = 1;
    phase_ = kind;
    static constexpr std::int32_t gestures[8] = {303, 264, 294, 295, 296, 321, 314, 271};
    words_[1] = gestures[kind];
    if (kind == 7)
        registerLoiterSound(271);
}

// Pray -----------------------------------------------------------------------------------------

ActivityPray::ActivityPray()
{
    setName("ActivityPray");
    procType = type;
}

// activityArg is a tag here, not an item type, and 0 means no turn. The first prayer can be any of
// the three kinds.
ActivityPray::ActivityPray(int npc) : ActivityBase(npc)
{
    setName("ActivityPray");
    procType = type;
    if (npcRecord_ && npcRecord_->activityArg != 0)
        if (Item* shrine = findNearestTaggedItem(body(), npcRecord_->activityArg, 1408, 1000, 2, nullptr))
            faceToward(activitygestures::positionOf(shrine), 0.0f, 0.05f);
    start(randomBelow(3));
}

// Kind 0 opens with 582 and kind 1 with 477, each leading to a repeated part; kind 2 is the single
// animation 506. words_[0] counts the repeats and has to start at 0 for each prayer.
void ActivityPray::start(std::int32_t kind)
{
    phase_ = kind;
    words_[0] = 0;
    animationSpeed_ = activitygestures::randomSpeed();
    static constexpr std::int32_t openings[3] = {582, 477, 506};
    pendingAnimation_ = openings[kind];
}

void ActivityPray::pickNext(std::int32_t previous)
{
    std::int32_t kind = randomBelow(3);
    while (kind == previous)
        kind = randomBelow(3);
    start(kind);
}

void ActivityPray::onAnimationDone(std::int32_t anim)
{
    if (!isWindingDown()) {
        switch (anim) {
        case 476:
            ++words_[0];
            // From the fifth repeat on, each end has a 3 in 10 chance of closing with 478.
            pendingAnimation_ = words_[0] > 4 && randomBelow(10) < 3 ? 478 : 476;
            break;
        case 477:
            pendingAnimation_ = 476;
            break;
        case 582:
            pendingAnimation_ = 583;
            break;
        case 583:
            ++words_[0];
            // From the fourth repeat on, the draws 0 to 3 give a 4 in 10 chance of closing with
            // 584.
            pendingAnimation_ = words_[0] > 3 && randomBelow(10) <= 3 ? 584 : 583;
            break;
        case 478:
        case 506:
        case 584:
            pickNext(phase_);
            break;
        default:
            break;
        }
        return;
    }
    // 506 has no closing part, so its own end is enough to stop. The other kinds must play 478 or
    // 584 first.
    if (phase_ == 2) {
        requestStop();
        return;
    }
    const std::int32_t closing = phase_ == 1 ? 478 : 584;
    if (anim == closing)
        requestStop();
    else if (currentAnimation_ != closing)
        pendingAnimation_ = closing;
}

// Queues the closing animation without waiting for the current repeat to end. The two checks on
// pending and current animation keep it from being queued again on later calls. A script hold
// skips the closing and fails at once.
void ActivityPray::finishUpdate()
{
    if (npcRecord_->isScriptHeld()) {
        fail();
        return;
    }
    if (pendingAnimation_ != -1 || phase_ == 2)
        return;
    const std::int32_t closing = phase_ == 1 ? 478 : 584;
    if (currentAnimation_ != closing)
        pendingAnimation_ = closing;
}

// Gesture --------------------------------------------------------------------------------------

ActivityGesture::ActivityGesture()
{
    setName("ActivityGesture");
    procType = type;
}

// Unpacks 16 bits of activityArg: the top bit keeps the gesture repeating, the next three slow it
// by a tenth each, and the low 12 index gestureTable. 0x3005 plays entry 5, animation 263, once at
// speed 0.7.
ActivityGesture::ActivityGesture(int npc) : ActivityBase(npc)
{
    setName("ActivityGesture");
    procType = type;
    const std::uint16_t g = npcRecord_ ? static_cast<std::uint16_t>(npcRecord_->activityArg) : 0;
    words_[0] = (g & 0x8000) ? 1 : 0;
    animationSpeed_ = 1.0f - 0.1f * static_cast<float>((g >> 12) & 7);
    const std::size_t number = g & 0xFFF;
    // The index can reach 4095 but the table has 121 entries, so this check has to come before the
    // lookup.
    if (number >= gestureTable.size()) {
        logMessage("NPC %d: gesture %zu is not in the gesture table; no gesture", npc, number);
        words_[1] = -1;
        windingDown_ = 1;
        return;
    }
    words_[1] = pendingAnimation_ = gestureTable[number];
    const ActivityWorld& world = ActivityWorld::get();
    int prop = 0;
    const char* sound = nullptr;
    if (words_[1] == 1112) {
        sound = "Reserved 2";
        prop = 607;
    } else if (words_[1] == 1113) {
        // Both entries play 1113, so only the table index tells the two props apart: 117 uses 610,
        // 118 uses 5630.
        sound = number == 117 ? "Reserved 1" : "Reserved 0";
        prop = number == 117 ? 610 : 5630;
    }
    if (sound && world.addTemplateSound && body())
        world.addTemplateSound(npcIndex_, words_[1], body(), sound, "Activity Sounds");
    if (prop == 0)
        return;
    // The right prop already in slot 1 is kept, and words_[2] is set only when one was equipped
    // here.
    if (Item* held = npcRecord_->getEquipped(1); held && held->type() == prop)
        return;
    if (Item* given = npcRecord_->ensureHasItem(prop)) {
        npcRecord_->equipItem(1, given);
        words_[2] = 1;
    }
}

// With 450 chosen, 450 leads to 449 and then 451, whose end stops the activity. With the repeat
// bit, 449 plays again until winding down brings in 451. Gestures outside the chains play once, or
// again and again with the bit set.
void ActivityGesture::onAnimationDone(std::int32_t anim)
{
    const activitygestures::Chain* chain = activitygestures::chainOf(words_[1]);
    if (isWindingDown()) {
        if (chain && anim != chain->end)
            pendingAnimation_ = chain->end;
        else
            requestStop();
        return;
    }
    for (const activitygestures::Chain& c : activitygestures::chains) {
        if (anim == c.start) {
            // words_[1] moves on to the loop so that the repeat bit below repeats the middle, not
            // the opening. This test therefore has to come first.
            pendingAnimation_ = words_[1] = c.loop;
            return;
        }
    }
    if (words_[0]) {
        pendingAnimation_ = words_[1];
        return;
    }
    for (const activitygestures::Chain& c : activitygestures::chains) {
        if (anim == c.loop) {
            pendingAnimation_ = c.end;
            return;
        }
    }
    requestStop();
}

// Turn to face ---------------------------------------------------------------------------------

ActivityTurnToFace::ActivityTurnToFace()
{
    setName("ActivityTurnToFace");
    procType = type;
}

// Looks for a tagged item when activityArg is set and otherwise takes the item of NPC 0. A target
// that isn't live is not stored, and the first update then fails.
ActivityTurnToFace::ActivityTurnToFace(int npc) : ActivityBase(npc)
{
    setName("ActivityTurnToFace");
    procType = type;
    Item* target = nullptr;
    if (npcRecord_ && npcRecord_->activityArg != 0)
        target = findNearestTaggedItem(body(), npcRecord_->activityArg, 1408, 1000, 2, nullptr);
    else
        target = getNpcItem(0);
    if (Item::isLive(target))
        targetItem_ = target;
}

void ActivityTurnToFace::update()
{
    Item* target = targetItem_.get();
    if (!Item::isLive(target)) {
        fail();
        return;
    }
    // Asked on every update with the target's present position, so the NPC follows a moving
    // target. 0.5236 radians is 30 degrees, much coarser than the 0.05 used for single turns.
    faceToward(activitygestures::positionOf(target), 0.0f, 0.5236f);
}

// Creature idle --------------------------------------------------------------------------------

namespace activitygestures {

// Looked up anew for each call instead of being stored, so no pointer is kept between updates;
// null when there is no combat system.
Combatant* combatantOf(int npc)
{
    return combatSystem ? combatSystem->getCombatant(npc) : nullptr;
}

} // namespace activitygestures

ActivityCreatureIdle::ActivityCreatureIdle()
{
    setName("ActivityCreatureIdle");
    procType = type;
}

ActivityCreatureIdle::ActivityCreatureIdle(int npc) : ActivityBase(npc)
{
    setName("ActivityCreatureIdle");
    procType = type;
    if (Combatant* combatant = activitygestures::combatantOf(npc))
        combatant->startIdle(static_cast<std::uint16_t>(npcRecord_->activityArg));
}

void ActivityCreatureIdle::update()
{
    if (Combatant* combatant = activitygestures::combatantOf(npcIndex_))
        combatant->updateIdle();
    else
        fail();
}

// The Combatant decides when its idling may end; without one there is nothing to wait for.
void ActivityCreatureIdle::finishUpdate()
{
    Combatant* combatant = activitygestures::combatantOf(npcIndex_);
    if (!combatant || combatant->endsIdle())
        fail();
}

// Beg ------------------------------------------------------------------------------------------

ActivityBeg::ActivityBeg()
{
    setName("ActivityBeg");
    procType = type;
}

// words_[0] is one budget of 15 retries, shared by approaches that end too far away, failed paths
// and a person who moves off. words_[1], 5 to 14, limits the repeats of 449, and words_[2] allows
// one talk event.
ActivityBeg::ActivityBeg(int npc, int person) : ActivityBase(npc)
{
    setName("ActivityBeg");
    procType = type;
    Item* item = getNpcItem(person);
    if (Item::isLive(item))
        targetItem_ = item;
    else
        windingDown_ = 1;
    words_[0] = 15;
    words_[1] = 5 + randomBelow(10);
    words_[2] = 1;
}

Item* ActivityBeg::shownPerson() const
{
    Item* person = targetItem_.get();
    return Item::isLive(person) && (person->flags() & Item::flagShown) ? person : nullptr;
}

void ActivityBeg::update()
{
    Item* person = shownPerson();
    if (!person) {
        windingDown_ = 1;
        return;
    }
    const Vector3 own = recordPosition();
    const Vector3 them = activitygestures::positionOf(person);
    if (phase_ == 0) {
        // Walks only half the way, then measures again, which suits a person who moves. With
        // someone standing 1000 units away, two full walks leave 500 and then 250, which is inside
        // the 256 limit.
        const Vector3 d = ActivityWorld::get().delta(own, them);
        startWalkTo(static_cast<std::int32_t>(own.x + d.x / 2), static_cast<std::int32_t>(own.y + d.y / 2), 170.0f, 0);
        phase_ = 1;
    } else if (phase_ == 1) {
        if (distanceBetween(own, them) < 256.0f) {
            faceToward(them, 0.0f, 0.05f);
            phase_ = 2;
        } else if (--words_[0] >= 0) {
            phase_ = 0;
        } else {
            windingDown_ = 1;
        }
    } else if (phase_ == 2) {
        pendingAnimation_ = 450;
        phase_ = 3;
    }
}

void ActivityBeg::onPathFailed()
{
    if (Item::isLive(targetItem_.get()) && --words_[0] >= 0)
        phase_ = 0;
    else
        windingDown_ = 1;
}

// The begging chain is 450, then 449 repeated, then 451. Losing sight of the person is treated
// like winding down: in phase 3 the closing 451 plays first, in other phases the activity asks to
// stop directly.
void ActivityBeg::onAnimationDone(std::int32_t anim)
{
    Item* person = shownPerson();
    if (isWindingDown() || !person) {
        if (phase_ != 3 || anim == 451)
            requestStop();
        else if (currentAnimation_ != 451)
            pendingAnimation_ = 451;
        return;
    }
    if (anim == 449 || anim == 450) {
        const Vector3 them = activitygestures::positionOf(person);
        // The cast drops the fraction, so the limit of 30 lets through anything under 31 degrees
        // to either side.
        const int degreesOff = static_cast<int>(angleTo(them, 0.0f) * 180.0f / 3.14159265f);
        if (std::abs(degreesOff) <= 30 && distanceBetween(recordPosition(), them) < 256.0f) {
            if (words_[2]) {
                if (const ActivityWorld& world = ActivityWorld::get(); world.talkEvent && body())
                    world.talkEvent(body(), 99);
                words_[2] = 0;
            }
            // Starting at 5, five checks repeat 449 and the sixth ends the begging with 451.
            if (--words_[1] < 0) {
                pendingAnimation_ = 451;
                windingDown_ = 1;
            } else {
                pendingAnimation_ = 449;
            }
        } else {
            // The person has moved out of reach or out of view. 451 closes the pose, and its end
            // sets phase_ to 0 for a new approach, unless the retries are used up.
            if (--words_[0] < 0)
                windingDown_ = 1;
            pendingAnimation_ = 451;
        }
    } else if (anim == 451) {
        phase_ = 0;
    }
}

void ActivityBeg::finishUpdate()
{
    // Only phase 3 has a pose to close, and onAnimationDone does that.
    if (phase_ != 3)
        fail();
}
