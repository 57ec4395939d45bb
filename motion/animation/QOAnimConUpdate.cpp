// The controller's frame: time, markers, ended clips, blends, the pose and the bone controllers.

#include "motion/animation/QOAnimCon.h"

#include "core/ProcessTable.h"
#include "motion/animation/AnimatedModel.h"
#include "motion/animation/AnimationClip.h"
#include "motion/animation/JointLimit.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

namespace {

// A time below 0 is the end of a clip played backwards; a time equal to the length has not ended
// yet.
bool ended(const AnimPlayState& state)
{
    return state.time > state.length || state.time < 0;
}

} // namespace

void QOAnimCon::run()
{
    if (!(getRunMask() & getGlobalRunMask()) || hasFlag(FlagSuspended))
        return;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. The first frame, or one with no time passed, counts as 1 ms.
    const std::uint32_t now = QOAnimCon::tick();
    std::int32_t dt = hadTick_ ? static_cast<std::int32_t>(now - previousTick_) : 1;
    if (dt < 1)
        dt = 1;
    update(dt);
    // The bone controllers come after update so that they work on the pose it has just set.
    updateBoneControllers(dt);
    previousTick_ = now;
    hadTick_ = true;
}

// Restarts the clock, so the time spent suspended is not played in one jump on the next run.
void QOAnimCon::resume()
{
    ItemProcess::resume();
    previousTick_ = QOAnimCon::tick();
    hadTick_ = true;
}

// Builds what advanceTime needs to fire a slot's markers. The lower primary gets mask 15, the
// other slots 13, which lacks the bit of value 2. Of a clip shared by both channels, the lower
// slot keeps the extra callbacks among the primaries and the upper slot among the transitions.
AnimPlayState::MarkerContext QOAnimCon::markerContext(int slot)
{
    AnimPlayState::MarkerContext context;
    context.kindMask = slot == PrimaryLower ? 15 : 13;
    const AnimPlayState& upper = states_[PrimaryUpper];
    const AnimPlayState& lower = states_[PrimaryLower];
    const AnimPlayState& upperTransition = states_[TransitionUpper];
    const AnimPlayState& lowerTransition = states_[TransitionLower];
    // A clip shared by both channels runs its contact and loop callbacks once.
    if ((slot == PrimaryUpper && lower.clip && lower.clip == upper.clip) ||
        (slot == TransitionLower && upperTransition.clip && upperTransition.clip == lowerTransition.clip))
        context.extra = 0;
    context.item = &modelItem_;
    Item* item = modelItem_.get();
    context.itemType = item ? item->type() : -1;
    context.inCallback = &inCallback_;
    context.firing = &firing_;
    return context;
}

// Picks what follows a primary clip that has ended, unless a transition is already blending in on
// the channel. If the other channel is blending to a different clip, this one copies that
// transition. If the other plays a different primary, this one blends to it. Otherwise it goes to
// the idle clip, or without one asks for a drop when dropFinished_ is set.
void QOAnimCon::endChannel(int channel, bool& drop)
{
    const int p = channel == 0 ? PrimaryUpper : PrimaryLower;
    const int t = channel == 0 ? TransitionUpper : TransitionLower;
    const int otherP = channel == 0 ? PrimaryLower : PrimaryUpper;
    const int otherT = channel == 0 ? TransitionLower : TransitionUpper;
    AnimPlayState& primary = states_[p];
    if (!primary.clip || states_[t].clip || !ended(primary))
        return;
    // The other channel is held while this one finds what to play next.
    const std::uint8_t otherLocked = states_[otherP].locked;
    primary.locked = 0;
    states_[otherP].locked = 1;
    const AnimPlayState& otherTransition = states_[otherT];
    const AnimPlayState& otherPrimary = states_[otherP];
    if (!otherTransition.clip || otherTransition.clip == primary.clip) {
        AnimRequest request;
        if (!otherPrimary.clip || otherPrimary.clip == primary.clip) {
            if (states_[Idle].clip) {
                request.animationId = states_[Idle].clip->animationId;
                transitionChannel(channel, request);
            } else if (dropFinished_) {
                // Only noted here; step drops after both channels have been through, so the second
                // call still sees the first one's clip. When one clip ends on both channels, both
                // calls therefore reach this case.
                drop = true;
            }
        } else {
            // This channel rejoins the other.
            request.animationId = otherPrimary.clip->animationId;
            transitionChannel(channel, request);
        }
    } else {
        // Copies the other channel's blend as far as it has got, so both channels go on with it
        // together.
        states_[t].copy(otherTransition);
        states_[t].locked = 0;
    }
    // Gives back the hold set above; the ended primary's own lock stays cleared.
    states_[otherP].locked = otherLocked;
}

void QOAnimCon::update(std::int32_t dt)
{
    // A slow frame is played as quick ones would be, so that a clip still blending in when it passes
    // its markers or its end fires them as the body's clip, in order, before its end. A step also
    // ends where a blend completes: the markers its clip passes after that fire as the body's.
    do {
        // The loop body runs at least once, so update(0) still does a step of 0 ms. The pose is
        // made once, after the last step.
        const std::int32_t piece = untilBlendCompletes(std::min(dt, MaxStepMs));
        step(piece);
        dt -= piece;
    } while (dt > 0);

    if (model_ && applyTransforms_) {
        applyPose();
        model_->poseChanged();
    }
    drawDebugPanel();
}

// Shortens dt to the earliest moment a blend completes, taking the blend clock to run at the
// state's speed. With lengths 200 and 150, a clock at 120 and speed 2, 80 are left and need 40 ms,
// so a dt of 100 becomes 40. The second slot is compared with the dt already shortened, so the
// nearer end wins.
std::int32_t QOAnimCon::untilBlendCompletes(std::int32_t dt) const
{
    for (int slot : {TransitionUpper, TransitionLower}) {
        const AnimPlayState& state = states_[slot];
        // A speed of 0 or less would never complete the blend, and 0 would divide by zero below.
        if (!state.clip || !(state.speed > 0.0f))
            continue;
        const std::int64_t left = std::int64_t{std::max(state.rotationLength, state.translationLength)} - state.blendClock;
        if (left <= 0)
            continue;
        const double needed = std::ceil(static_cast<double>(left) / state.speed);
        // Compared as a double before the cast, since a very small speed can give a number beyond
        // 32 bits. A piece of at least 1 ms keeps the loop in update moving.
        if (needed >= 1.0 && needed < dt)
            dt = static_cast<std::int32_t>(needed);
    }
    return dt;
}

// Order matters: times and markers first, then finished clips, then blends. Because blends
// complete last, a clip that becomes primary here is first advanced as primary in the next step.
void QOAnimCon::step(std::int32_t dt)
{
    // Each slot's context is built just before its own advance, so it sees the clips as the
    // earlier slots' callbacks left them.
    for (int slot : {PrimaryLower, PrimaryUpper, TransitionUpper, TransitionLower})
        states_[slot].advanceTime(dt, markerSwitch_ != 0, markerContext(slot));

    for (int slot : {TransitionUpper, TransitionLower}) {
        const AnimPlayState& state = states_[slot];
        if (state.clip && state.time > state.length && dropFinished_ && !isLocked())
            dropState(slot);
    }

    bool dropLower = false;
    bool dropUpper = false;
    // Both channels choose before either primary is dropped; dropping the lower one at once would
    // change what the upper one finds.
    endChannel(1, dropLower);
    endChannel(0, dropUpper);
    if (!isLocked()) {
        if (dropLower)
            dropState(PrimaryLower);
        if (dropUpper)
            dropState(PrimaryUpper);
    }

    for (int channel = 0; channel < 2; ++channel) {
        AnimPlayState& transition = states_[channel == 0 ? TransitionUpper : TransitionLower];
        if (transition.clip && transition.advanceBlend(dt))
            completeTransition(channel);
    }
}

// Gives one bone's local pose from one clip; state.clip must be set. It starts from the bind pose,
// with rootTranslationAnim_ as the root's translation, and a bone without a track keeps that. Just
// the root and the pivot take a translation from the clip; other bones take the rotation alone.
bool QOAnimCon::samplePose(AnimPlayState& state, int node, bool root, bool pivot, Quaternion& rotation,
                           Vector3& translation)
{
    const std::int32_t bone = model_->bone(node);
    rotation = model_->bindOrientation(node);
    translation = root ? rootTranslationAnim_ : model_->bindPosition(node);
    AnimationClip* clip = state.clip;
    if (!clip->hasTrack(bone))
        return true;
    // A marker's callback sees its clip at the marker's time.
    const std::int32_t time = firing_.clip && firing_.clip == clip ? firing_.time : state.time;
    if (root || pivot) {
        clip->samplePose(time, bone, rotation, translation, state.sampleTime);
        if (root) {
            std::uint8_t x = 1, y = 1, z = 1;
            // An axis the clip has switched off goes back to the base translation, so this clip
            // adds no root motion along it.
            getAnimationChannels(clip->animationId, x, y, z);
            if (!x)
                translation.x = rootTranslationAnim_.x;
            if (!y)
                translation.y = rootTranslationAnim_.y;
            if (!z)
                translation.z = rootTranslationAnim_.z;
        }
    } else {
        clip->sampleRotation(time, bone, rotation, state.sampleTime);
    }
    return true;
}

// Poses each node that passes the filters from the slots of its channel: the primary, blended
// towards the transition if there is one. The idle clip is used just when the channel has neither,
// and without an idle clip the node is left alone.
void QOAnimCon::applyPose()
{
    const int count = model_->nodeCount();
    for (int node = 0; node < count; ++node) {
        const std::int32_t bone = model_->bone(node);
        if ((model_->nodeFlags(node) & AnimatedModel::NodeNotPosed) || model_->instance(node) != instanceFilter_)
            continue;
        if (hasInclude_ && std::find(include_.begin(), include_.end(), bone) == include_.end())
            continue;
        // Exclusion comes after inclusion, so a bone on both lists is not posed.
        if (std::find(exclude_.begin(), exclude_.end(), bone) != exclude_.end())
            continue;
        // A bone outside upperSet_ belongs to the lower channel; lowerSet_ is not asked.
        const bool upper = upperSet_.contains(bone);
        AnimPlayState& primary = states_[upper ? PrimaryUpper : PrimaryLower];
        AnimPlayState& transition = states_[upper ? TransitionUpper : TransitionLower];
        const bool root = model_->parent(node) < 0;
        const bool pivot = !root && bone == rootBone_;

        Quaternion rotation;
        Vector3 translation;
        if (primary.clip) {
            samplePose(primary, node, root, pivot, rotation, translation);
        } else if (!transition.clip) {
            if (!states_[Idle].clip)
                continue;
            samplePose(states_[Idle], node, root, pivot, rotation, translation);
        } else {
            // With no primary to blend from, the transition comes in from the identity rotation
            // and the unanimated translation.
            rotation = Quaternion::identity;
            translation = root ? rootTranslationAnim_ : model_->bindPosition(node);
        }
        if (transition.clip) {
            Quaternion toRotation;
            Vector3 toTranslation;
            samplePose(transition, node, root, pivot, toRotation, toTranslation);
            rotation = Quaternion::slerp(rotation, toRotation, transition.rotationWeight);
            // At a weight of 0.25, a translation going from 0 to 8 stands at 2.
            translation = translation + (toTranslation - translation) * transition.translationWeight;
        }
        model_->setOrientation(node, rotation);
        // The root's translation is not set on the model but kept as motion relative to the base:
        // 5 against a base of 2 gives 3, or 6 at a scale of 2. A pose made while a marker fires
        // samples the marker's time, so it must not replace the frame's motion.
        if (root && !firing_.clip) {
            rootMotion_ = translation - rootTranslationAnim_;
            if (scaleSwitch_)
                rootMotion_ = Vector3(rootMotion_.x * animationScale_.x, rootMotion_.y * animationScale_.y,
                                      rootMotion_.z * animationScale_.z);
        } else if (pivot) {
            model_->setPosition(node, translation);
        }
    }
}

// Bone controllers -----------------------------------------------------------------------------

bool QOAnimCon::addBoneController(std::unique_ptr<JointLimit> limit)
{
    // On refusal the unique_ptr still owns the limit and deletes it.
    if (!limit || !model_)
        return false;
    const int node = model_->findNode(limit->bone);
    if (node < 0)
        return false;
    // The limit starts from the angles the bone has now; the list owns it from the next line on.
    JointLimit::anglesOf(model_->orientation(node), limit->current);
    boneControllers_.addHead(limit.release());
    return true;
}

// New limits go in at the head, so of two on one bone the latest added is found.
JointLimit* QOAnimCon::findBoneController(std::int32_t bone) const
{
    for (DList* node = boneControllers_.head(); node; node = node->next()) {
        auto* limit = static_cast<JointLimit*>(node);
        if (limit->bone == bone)
            return limit;
    }
    return nullptr;
}

// Unlinks the limit without deleting it; the caller has to own what it gets back.
JointLimit* QOAnimCon::removeBoneController(std::int32_t bone)
{
    JointLimit* limit = findBoneController(bone);
    if (limit)
        boneControllers_.remove(limit);
    return limit;
}

void QOAnimCon::updateBoneControllers(std::int32_t dt)
{
    if (!model_)
        return;
    bool matrixUpdated = false;
    DList* node = boneControllers_.head();
    while (node) {
        auto* limit = static_cast<JointLimit*>(node);
        // The next node is taken first, because a finished limit is deleted below together with
        // its link.
        node = node->next();
        const int index = model_->findNode(limit->bone);
        // A limit whose bone the model lacks stays in the list untouched.
        if (index < 0)
            continue;
        // The matrices are updated once per call, and not at all when no limit finds its bone.
        if (!matrixUpdated) {
            model_->updateMatrix();
            matrixUpdated = true;
        }
        if (limit->step(*model_, index, dt))
            boneControllers_.removeAndDelete(limit);
    }
}
