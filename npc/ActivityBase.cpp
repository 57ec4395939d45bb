/*
 * Runs one leaf activity of an NPC, frame by frame. The constructor binds the NPC's record and
 * body item and adjusts the movement controller, and terminate undoes the adjustment. In between,
 * run passes a series of gates in a fixed order (stop and validity tests, leaf timer, pause of a
 * hidden body, wait for movement, queued animation, walk arrival) and then calls update or
 * finishUpdate. The leaf timer, the pending type and the LeafActivityRunning flag live in the NPC
 * record, where other code can see and change them. Animation events come back through static
 * callbacks that find the activity by its pid.
 */
#include "npc/ActivityBase.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "core/SaveFields.h"
#include "core/ScalarMath.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ActivityWorld.h"
#include "npc/NPCRecord.h"
#include "npc/PathRequest.h"
#include "world/Item.h"

#include <cmath>

using namespace savefields;

namespace {

// The value startWalkTo always adds to the caller's walk flags.
constexpr std::uint32_t walkGivesUp = PathFlag::GiveUpWhenBlocked;

// Liveness is tested first, because flags() reads through the pointer.
bool shownInFastArea(const Item* item)
{
    return Item::isLive(item) && (item->flags() & Item::flagShown);
}

} // namespace

ActivityBase::ActivityBase()
{
    setName("ActivityBase");
    procType = type;
    setRunMask(63);
}

ActivityBase::ActivityBase(int npc) : ActivityBase()
{
    npcIndex_ = npc;
    npcRecord_ = getNpcRecord(npc);
    Item* item = npcRecord_ ? npcRecord_->getItem() : nullptr;
    if (Item::isLive(item))
        npcItem_ = ItemHandle(item);
    // Must follow the binding of npcItem_, since fetchController looks the controller up through
    // that handle.
    moveCon_ = fetchController();
    startActivityType_ = npcRecord_ ? npcRecord_->activityType : 0;
    setMapToCurrent();
    if (Item::isLive(item))
        addItem(item);
    if (moveCon_) {
        // The old step height has to be read before it is overwritten; terminate puts it back.
        savedStepHeight_ = moveCon_->stepHeight();
        moveCon_->setStepHeight(activityStepHeight);
        moveCon_->setAbilities(moveCon_->abilities() & ~stepAbility);
    }
    // Marks the NPC as busy with a leaf; a master starts no new one until terminate clears the
    // flag.
    if (npcRecord_)
        npcRecord_->flags |= NPCFlag::LeafActivityRunning;
    QOAnimCon* anim = animController();
    // Stays -1 when the body is not shown or has no animation controller, and restoreIdleAnimation
    // then has nothing to put back.
    savedIdleAnimation_ = anim ? anim->getIdleAnimation() : -1;
}

// Drops the handles and leaves the NPC record alone; the flag, timer and controller settings are
// reset in terminate.
ActivityBase::~ActivityBase()
{
    targetItem_.release();
    npcItem_.release();
}

QOMovementCon* ActivityBase::fetchController() const
{
    Item* item = npcItem_.get();
    return Item::isLive(item) ? QOMovementCon::controllerOf(npcItem_) : nullptr;
}

// Stricter than fetchController: the body must also carry flagShown, so callers have to expect
// null for a live but unshown body.
QOAnimCon* ActivityBase::animController() const
{
    Item* item = npcItem_.get();
    return shownInFastArea(item) ? item->getAnimController() : nullptr;
}

Vector3 ActivityBase::recordPosition() const
{
    if (!npcRecord_)
        return {};
    return Vector3(static_cast<float>(npcRecord_->positionX), static_cast<float>(npcRecord_->positionY),
                   static_cast<float>(npcRecord_->positionZ));
}

std::uint32_t ActivityBase::frameMs() const
{
    return ActivityWorld::get().stepMs();
}

// An item can stay live and yet stop being this NPC's body, so its type must still equal the NPC
// number.
bool ActivityBase::isNpcItemValid() const
{
    const Item* item = npcItem_.get();
    return Item::isLive(item) && item->type() == npcIndex_;
}

// The same conditions that run demands before it goes on; terminate uses them to decide whether
// the controllers may be touched.
bool ActivityBase::isActiveHere() const
{
    return npcRecord_ && shownInFastArea(npcItem_.get()) && isNpcItemValid()
        && npcRecord_->mapNumber == ActivityWorld::get().map();
}

// Can be true before windingDown() is: a pending type or a timer of 0 counts here at once, while
// the stored flag is set by the next run.
bool ActivityBase::isWindingDown() const
{
    return windingDown_ != 0 || (npcRecord_ && (npcRecord_->pendingActivityType != 0 || npcRecord_->leafActivityTimer == 0));
}

// Stores the goal for the arrival test in run, then hands the walk to the world's path hook. The
// goal is stored even when there is no hook or record and no walk starts.
void ActivityBase::startWalkTo(std::int32_t x, std::int32_t y, float radius, std::uint32_t flags)
{
    arriveCheckPending_ = 1;
    targetX_ = x;
    targetY_ = y;
    arriveRadius_ = radius;
    const ActivityWorld& world = ActivityWorld::get();
    if (!world.startPathfind || !npcRecord_)
        return;
    PathRequest request;
    request.npc = npcIndex_;
    request.goalX = static_cast<float>(x);
    request.goalY = static_cast<float>(y);
    request.goalZ = 0.0f;
    request.moveMode = 0;
    // The request points into the NPC record, so the walk works on the same leaf timer that run
    // counts down.
    request.countdownWord = &npcRecord_->leafActivityTimer;
    // The walk also ends as soon as a pending activity type is set.
    request.watchWord = reinterpret_cast<std::int32_t*>(&npcRecord_->pendingActivityType);
    request.watchValue = 0;
    request.flags = flags | walkGivesUp;
    request.arrivalDistance = radius;
    request.targetNpc = -1;
    request.approachAngle = 0.0f;
    request.stepCallback = 0;
    request.doneCallback = 0;
    request.searchBatch = pathOption1_;
    request.searchBudget = pathOption2_;
    world.startPathfind(request);
}

// Starts an animation whose callbacks carry this activity's pid, which is how onFrameEvent finds
// its way back. The third parameter is ignored, and blendMs serves both rotation and translation.
bool ActivityBase::playAnimation(std::int32_t anim, std::int32_t blendMs, std::int32_t, std::int32_t idleAnim)
{
    QOAnimCon* con = animController();
    AnimRequest request;
    request.animationId = anim;
    request.restart = 1;
    request.speed = animationSpeed_;
    request.rotationBlend = blendMs;
    request.translationBlend = blendMs;
    request.callbacks[CallbackContact] = {animationCallback, pid, 0};
    request.callbacks[CallbackAnimEnd] = {emptyCallback, pid, 0};
    if (!con || !con->transitionToAnimation(request)) {
        // Forgetting the previous animation as well means that its later events no longer match in
        // onFrameEvent.
        currentAnimation_ = -1;
        return false;
    }
    currentAnimation_ = anim;
    // With -1 the animation itself becomes the idle one and is marked for restoring. With another
    // id that idle animation is set without the mark, so this call alone does not make
    // restoreIdleAnimation undo it.
    if (idleAnim == -1) {
        restoreIdle_ = 1;
        con->setIdleAnimation(anim);
    } else {
        con->setIdleAnimation(idleAnim);
    }
    return true;
}

// Works once per mark: the mark is cleared first, so repeated calls, such as those run makes on
// every frame of a walk, do nothing more.
void ActivityBase::restoreIdleAnimation()
{
    if (!restoreIdle_)
        return;
    restoreIdle_ = 0;
    if (savedIdleAnimation_ >= 0)
        if (QOAnimCon* con = animController())
            con->setIdleAnimation(savedIdleAnimation_);
}

// Heading 0 points along +y and grows toward -x: a delta of (0, 100) gives 0, (-100, 0) gives pi/2
// and (100, 0) gives -pi/2, before the offset is added. Without a controller the record's position
// is the starting point.
float ActivityBase::headingTo(const Vector3& point, float headingOffset) const
{
    const Vector3 from = moveCon_ ? moveCon_->getPositionRef() : recordPosition();
    const Vector3 d = ActivityWorld::get().delta(from, point);
    return normalizeAngle(std::atan2(-d.x, d.y) + headingOffset);
}

float ActivityBase::angleTo(const Vector3& point, float headingOffset) const
{
    const float yaw = moveCon_ ? moveCon_->getTargetYaw() : 0.0f;
    // The difference is wrapped so that the short way round is taken: heading 3.0 with yaw -3.0
    // differs by 6.0, which becomes about -0.28.
    return normalizeAngle(headingTo(point, headingOffset) - yaw);
}

// Compares the wrapped difference with the tolerance, but passes the absolute heading to the turn
// hook. Within the tolerance no turn is started.
void ActivityBase::faceToward(const Vector3& point, float headingOffset, float tolerance)
{
    const ActivityWorld& world = ActivityWorld::get();
    const float heading = headingTo(point, headingOffset);
    const float yaw = moveCon_ ? moveCon_->getTargetYaw() : 0.0f;
    if (std::fabs(normalizeAngle(yaw - heading)) > tolerance && world.startTurnToAngle)
        world.startTurnToAngle(npcIndex_, heading);
}

void ActivityBase::run()
{
    if (stopRequested_) {
        fail();
        return;
    }
    const ActivityWorld& world = ActivityWorld::get();
    Item* item = npcItem_.get();
    if (!npcRecord_ || !shownInFastArea(item) || !isNpcItemValid() || npcRecord_->mapNumber != world.map()) {
        fail();
        return;
    }
    // A master sets the type to 0 when it terminates, so a leaf that is still running ends here on
    // its next run.
    if (npcRecord_->activityType == 0 || npcRecord_->activityType == 0xffff) {
        fail();
        return;
    }
    const std::int32_t step = static_cast<std::int32_t>(world.stepMs());
    // Negative means unlimited and is not counted. The clamp to 0 matters: 10 ms left and a step
    // of 33 gives -23, which the next frame would otherwise take for unlimited time.
    if (npcRecord_->leafActivityTimer >= 0) {
        npcRecord_->leafActivityTimer -= step;
        if (npcRecord_->leafActivityTimer <= 0) {
            npcRecord_->leafActivityTimer = 0;
            windingDown_ = 1;
        }
    }
    // A new pending type starts the winding down even with time left. The flag is kept from then
    // on; run never clears it.
    if (npcRecord_->pendingActivityType != 0 || npcRecord_->leafActivityTimer == 0)
        windingDown_ = 1;
    // Fetched anew on every run, because the stored raw pointer does not follow changes to the
    // body.
    moveCon_ = fetchController();

    const bool overridden = world.cameraOverride && world.cameraOverride();
    // The timer was already counted above, so a paused leaf still runs out of time. Once it winds
    // down this block is skipped and the controller resumes, which lets it finish.
    if (!overridden && windingDown_ == 0 && !item->isShown()) {
        const NPCRecord& avatar = npcTable[0];
        const float dx = static_cast<float>(npcRecord_->positionX) - static_cast<float>(avatar.positionX);
        const float dy = static_cast<float>(npcRecord_->positionY) - static_cast<float>(avatar.positionY);
        const float dz = static_cast<float>(npcRecord_->positionZ) - static_cast<float>(avatar.positionZ);
        // The horizontal limit is 500 units, compared as a square to avoid the root: dx 300 and dy
        // 300 give 180000, which is below 250000.
        if (dx * dx + dy * dy < pauseDistanceSquared || dz > pauseHeight || dz < -pauseHeight) {
            if (moveCon_ && !moveCon_->isPaused())
                moveCon_->pause();
            return;
        }
    }
    if (moveCon_ && moveCon_->isPaused())
        moveCon_->resume();

    // While the NPC moves, nothing below runs, so grace time is not used up and the arrival test
    // waits until the walk is over.
    if (npcRecord_->moverCount != 0 || (moveCon_ && !moveCon_->isIdle())) {
        restoreIdleAnimation();
        return;
    }
    // A refused animation stays queued and is tried again on the next idle run.
    if (pendingAnimation_ != -1 && playAnimation(pendingAnimation_, 150, 0, -1))
        pendingAnimation_ = -1;
    if (arriveCheckPending_) {
        // Cleared before onPathFailed, so that an override can call startWalkTo and have the new
        // walk checked in turn.
        arriveCheckPending_ = 0;
        const float dx = static_cast<float>(npcRecord_->positionX - targetX_);
        const float dy = static_cast<float>(npcRecord_->positionY - targetY_);
        // Stopping exactly on the radius counts as arrival: radius 50 with dx 30 and dy 40
        // compares 2500 with 2500 and reports no failure.
        if ((npcRecord_->flags & NPCFlag::TravelEnded) && dx * dx + dy * dy > arriveRadius_ * arriveRadius_)
            onPathFailed();
    }
    // onPathFailed may have ended the activity, and update must not run after that.
    if (hasFlag(FlagTerminated))
        return;
    if (windingDown_ == 0) {
        update();
        return;
    }
    // With 50 ms of grace and a step of 33, this run leaves 17 and calls finishUpdate; the next
    // finds 17 not above 33 and ends the activity.
    if (graceTime_ > step) {
        graceTime_ -= step;
        finishUpdate();
    } else {
        fail();
    }
}

void ActivityBase::terminate()
{
    // The cleanup runs once however often terminate is called, while Process::terminate below is
    // reached each time.
    if (!ended_) {
        ended_ = true;
        if (isNpcItemValid() && npcRecord_) {
            npcRecord_->leafActivityTimer = 0;
            // From here on a master sees no running leaf and may start the next one.
            npcRecord_->flags &= ~NPCFlag::LeafActivityRunning;
            const bool here = isActiveHere();
            if (currentAnimation_ != -1 && here) {
                // The animation's callbacks name this pid, so the two entries set by playAnimation
                // are cleared before the process goes.
                if (QOAnimCon* con = animController()) {
                    const std::int32_t indexes[4] = {animationCallback, emptyCallback, 0, 0};
                    con->clearCallbacks(currentAnimation_, indexes);
                }
            }
            if (releaseHandsAtEnd_) {
                npcRecord_->unequipSlot(0, false);
                npcRecord_->unequipSlot(1, false);
            }
            // The pointer from the last run may be out of date, so it is fetched again before the
            // settings are put back.
            moveCon_ = fetchController();
            if (here && moveCon_) {
                if (moveCon_->isPaused())
                    moveCon_->resume();
                moveCon_->setStepHeight(savedStepHeight_);
                moveCon_->setAbilities(moveCon_->abilities() | stepAbility);
                restoreIdleAnimation();
            }
        }
        if (const ActivityWorld& world = ActivityWorld::get(); world.removeMotionSounds)
            world.removeMotionSounds(npcIndex_);
    }
    Process::terminate();
}

// Binds the two table entries that playAnimation names in its requests; events reach an activity
// through them.
void ActivityBase::registerCallbacks()
{
    FrameCallbackTable::setAnimation(animationCallback, onFrameEvent);
    FrameCallbackTable::setAnimation(emptyCallback, onAnimationEnd);
}

void ActivityBase::onAnimationEnd(std::int32_t, std::int32_t, const ItemHandle&, std::int32_t, std::int32_t)
{
    // The controller lends its own handle on the body for the call and keeps its reference: the
    // callback takes none, so it has none to release.
}

void ActivityBase::onFrameEvent(std::int32_t anim, std::int32_t code, const ItemHandle& item, std::int32_t pid,
                                std::int32_t)
{
    // The pid may name another process by now: only an activity bound to this body answers.
    auto* activity = dynamic_cast<ActivityBase*>(getProcess(pid));
    // An event of an animation that has since been replaced is dropped, because its id no longer
    // matches.
    if (!activity || activity->hasFlag(FlagTerminated) || activity->currentAnimation_ != anim)
        return;
    if (item.get() != activity->npcItem_.get())
        return;
    if (code == doneEvent)
        activity->onAnimationDone(anim);
    else
        activity->onAnimationMarker(anim, code);
}

// Writes 99 four-byte fields after the base record, the block counting as 64 of them, which makes
// 396 bytes. Once a write fails, ok stops the later ones. The record and controller pointers are
// not saved; they are looked up again after loading.
int ActivityBase::save(std::FILE* file)
{
    if (ItemProcess::save(file) != 1)
        return 0;
    bool ok = writeWord(file, recordVersion) && writeInt(file, npcIndex_) && writeInt(file, startActivityType_)
        && writeInt(file, arriveCheckPending_) && writeInt(file, targetX_) && writeInt(file, targetY_)
        && writeFloat(file, arriveRadius_) && writeWord(file, npcItem_.save()) && writeInt(file, reserved_)
        && writeInt(file, phase_) && writeInt(file, windingDown_) && writeInt(file, graceTime_);
    for (std::int32_t w : words_)
        ok = ok && writeInt(file, w);
    ok = ok && writeInt(file, pendingAnimation_) && writeInt(file, currentAnimation_) && writeFloat(file, animationSpeed_)
        && writeInt(file, releaseHandsAtEnd_) && writeBytes(file, block_.data(), block_.size())
        && writeFloat(file, savedStepHeight_) && writeWord(file, targetItem_.save()) && writeInt(file, pathOption1_)
        && writeInt(file, pathOption2_) && writeInt(file, savedIdleAnimation_) && writeInt(file, restoreIdle_)
        && writeInt(file, stopRequested_);
    for (int i = 0; i < 4; ++i)
        ok = ok && writeWord(file, 0);
    return ok ? 1 : 0;
}

// Reads in exactly the order save writes, so a change to one must be made in both, along with
// recordVersion. Many fields are read straight into members, so a refused record can leave them
// partly overwritten; the NPC index, record and handles are set only on success.
int ActivityBase::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0, body = 0, target = 0, zero = 0;
    std::int32_t npc = -1;
    bool ok = readWord(file, version) && version == recordVersion && readInt(file, npc)
        && readInt(file, startActivityType_) && readInt(file, arriveCheckPending_) && readInt(file, targetX_)
        && readInt(file, targetY_) && readFloat(file, arriveRadius_) && readWord(file, body) && readInt(file, reserved_)
        && readInt(file, phase_) && readInt(file, windingDown_) && readInt(file, graceTime_);
    for (std::int32_t& w : words_)
        ok = ok && readInt(file, w);
    ok = ok && readInt(file, pendingAnimation_) && readInt(file, currentAnimation_) && readFloat(file, animationSpeed_)
        && readInt(file, releaseHandsAtEnd_) && readBytes(file, block_.data(), block_.size())
        && readFloat(file, savedStepHeight_) && readWord(file, target) && readInt(file, pathOption1_)
        && readInt(file, pathOption2_) && readInt(file, savedIdleAnimation_) && readInt(file, restoreIdle_)
        && readInt(file, stopRequested_);
    for (int i = 0; i < 4; ++i)
        ok = ok && readWord(file, zero);
    // A NaN would pass silently through later comparisons: with a NaN radius, the arrival test in
    // run could never report a failed walk.
    if (!ok || !getNpcRecord(npc) || !std::isfinite(arriveRadius_) || !std::isfinite(animationSpeed_)
        || !std::isfinite(savedStepHeight_)) {
        logMessage("%s: saved record refused", getName());
        return 0;
    }
    npcIndex_ = npc;
    npcRecord_ = getNpcRecord(npc);
    npcItem_.load(body);
    targetItem_.load(target);
    return 1;
}

// load restores the body handle but not the controller, which is looked up here.
void ActivityBase::postLoad()
{
    moveCon_ = fetchController();
}
