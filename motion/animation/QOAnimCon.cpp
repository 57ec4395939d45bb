/*
 * Plays animation clips on a model through five slots: a primary and a transition for each of the
 * upper and lower body, and one for the idle animation. Play, transition and stop requests mostly
 * end in applyRequest, which changes a slot's clip, and releaseState, which gives a clip back to
 * the cache once no other slot holds it; the controller thus keeps one cache reference per clip,
 * however many slots play it. Controllers can form a chain of master and slaves, linked by process
 * number. After a load the model is found again and posed from the loaded slots.
 */
#include "motion/animation/QOAnimCon.h"

#include "audio/MotionSoundEffectManager.h"
#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "core/RegistryManager.h"
#include "motion/animation/AnimatedModel.h"
#include "motion/animation/AnimationCache.h"
#include "motion/animation/AnimationClip.h"
#include "motion/animation/JointLimit.h"
#include "platform/win/Time.h"
#include "world/Item.h"

#include <algorithm>
#include <limits>

namespace {

// Shared by all controllers. Without a tick source the system tick count is used; without a model
// source postLoad leaves controllers with no model.
QOAnimCon::TickSource tickSource = nullptr;
QOAnimCon::ModelSource modelSource = nullptr;

// Slots of a channel: 0 the upper body, 1 the lower body.
constexpr int primaryOf[2] = {QOAnimCon::PrimaryUpper, QOAnimCon::PrimaryLower};
constexpr int transitionOf[2] = {QOAnimCon::TransitionUpper, QOAnimCon::TransitionLower};
// The bit of a request's lockFlags that belongs to each channel.
constexpr std::uint32_t bitOf[2] = {lockUpperBody, lockLowerBody};

bool plays(const AnimPlayState& state, std::int32_t id)
{
    // An empty slot plays nothing, so it matches no id, not even -1.
    return state.clip && state.clip->animationId == id;
}

// The longest chain walked: as many controllers as the process table can hold.
constexpr int chainLimit = 5000;

// Every controller alive, registered or not; never destroyed, so late deletions still find it.
std::vector<QOAnimCon*>& liveControllers()
{
    static auto* controllers = new std::vector<QOAnimCon*>;
    return *controllers;
}

} // namespace

void QOAnimCon::setTickSource(TickSource source)
{
    tickSource = source;
}

bool QOAnimCon::hasTickSource() { return tickSource != nullptr; }

void QOAnimCon::setModelSource(ModelSource source)
{
    modelSource = source;
}

bool QOAnimCon::hasModelSource() { return modelSource != nullptr; }

std::uint32_t QOAnimCon::tick()
{
    return tickSource ? tickSource() : static_cast<std::uint32_t>(win::getTickCount());
}

QOAnimCon::QOAnimCon()
{
    procType = ProcType;
    setRunMask(RunMask);
    setName("QOAnimCon");
    panelType_ = monoType_;
    liveControllers().push_back(this);
}

QOAnimCon::~QOAnimCon()
{
    // Set before the slots are dropped, so that releaseState calls no end callback on a controller
    // that is going away.
    destroying_ = 1;
    if (debugController_ == this)
        debugController_ = nullptr;
    for (int slot = 0; slot < 5; ++slot)
        dropState(slot);
    // A head hands its model to its first slave; a lone controller leaves it without one, so the
    // model never names a deleted controller.
    unlinkSlave();
    // Still true only if unlinkSlave found no slave to take the model over.
    if (model_ && model_->animController() == this)
        model_->setAnimController(nullptr);
    boneControllers_.deleteAll();
    auto& live = liveControllers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void QOAnimCon::forgetModel(const AnimatedModel* model)
{
    // Clears only the pointer: slots, clips and the model's item stay, so a controller can go on
    // without a model. It must run before a model is deleted, as releaseElementAnimation does.
    if (!model)
        return;
    for (QOAnimCon* controller : liveControllers())
        if (controller->model_ == model)
            controller->model_ = nullptr;
}

QOAnimCon* QOAnimCon::master() const
{
    // The link is a process number looked up at each call, so a master that has left the table
    // gives null instead of a dangling pointer. The type is checked because the number may name
    // some other process.
    Process* process = getProcess(masterPid_);
    return process && process->getProcType() == ProcType ? dynamic_cast<QOAnimCon*>(process) : nullptr;
}

QOAnimCon* QOAnimCon::slave() const
{
    Process* process = getProcess(slavePid_);
    return process && process->getProcType() == ProcType ? dynamic_cast<QOAnimCon*>(process) : nullptr;
}

void QOAnimCon::deriveRootTranslation()
{
    // The model's root bind position in the clips' unscaled units: a bind y of 90 with a scale of
    // 1.5 gives 60. An axis scaled by 0 is left undivided. It depends on both the model and the
    // scale, so attachModel and setAnimationScale each call it again.
    rootTranslationAnim_ = modelRootTranslation_;
    if (!scaleSwitch_)
        return;
    float* axes[3] = {&rootTranslationAnim_.x, &rootTranslationAnim_.y, &rootTranslationAnim_.z};
    const float scale[3] = {animationScale_.x, animationScale_.y, animationScale_.z};
    for (int n = 0; n < 3; ++n) {
        if (scale[n] != 0.0f)
            *axes[n] /= scale[n];
    }
}

// Binds the controller to a model, or with null detaches it, which also clears the item, the root
// translation and the root bone. It does not make the model name this controller; the caller does
// that, as createAnimController shows. Slots keep playing across the change.
void QOAnimCon::attachModel(AnimatedModel* model, bool deleteOld, const BoneSet* upper, const BoneSet* lower)
{
    if (deleteOld && model_ && model_ != model) {
        AnimatedModel* old = model_;
        // Other controllers may hold the old model too, so all of them drop it before the delete.
        forgetModel(old);
        delete old;
    }
    model_ = model;
    modelItem_ = model ? model->item() : nullptr;
    if (!modelItem_.get() && getName()[0] == '\0')
        setName("QOAnimCon");
    modelRootTranslation_ = model && model->nodeCount() > 0 ? model->bindPosition(0) : Vector3();
    deriveRootTranslation();
    upperSet_ = upper ? *upper : getUpperBoneSet();
    lowerSet_ = lower ? *lower : getLowerBoneSet();
    const Item* shown = modelItem_.get();
    if (!debugController_ && shown && shown->type() == panelType_)
        debugController_ = this;
    findRootBone();
}

void QOAnimCon::findRootBone()
{
    // -2 means no root bone. PELVIS is tried before HIPS, and a name counts only if it is
    // registered and the model has a node for it.
    rootBone_ = -2;
    if (model_ && registryManager) {
        for (const RegistryName name : {RegistryName("PELVIS"), RegistryName("HIPS")}) {
            const int number = registryManager->getNumber(name);
            if (number > 0 && model_->findNode(number) >= 0) {
                rootBone_ = number;
                break;
            }
        }
    }
}

void QOAnimCon::postLoad()
{
    Item* item = modelItem_.get();
    // An item that is gone or not shown has no model to drive, so the controller keeps its loaded
    // state and goes without one.
    if (!item || !(item->flags() & Item::flagShown) || !modelSource) {
        model_ = nullptr;
        return;
    }
    model_ = modelSource(item);
    findRootBone();
    // Only the head of a chain claims the model, as the model names a single controller.
    if (model_ && masterPid_ == -1) {
        // A controller made for the model while the game was read (its item entered the fast area
        // first) gives way: it would pose the model twice over and outlive it.
        if (QOAnimCon* made = model_->animController(); made && made != this) {
            // Detached first, so that while it waits to be reaped it cannot pose the model, and
            // its destructor leaves alone the controller pointer set below.
            made->attachModel(nullptr);
            if (made->getPid() >= 0)
                made->terminate();
            else
                delete made;
        }
        model_->setAnimController(this);
        if (!debugController_ && item->type() == panelType_)
            debugController_ = this;
    }
    // The model was built afresh in its bind pose: it takes the loaded clips' pose now, as the last
    // step before the save left it, instead of at the controller's next step. The root motion the
    // record holds is the movement's to take, and stays as loaded.
    if (model_ && applyTransforms_) {
        const Vector3 loadedRootMotion = rootMotion_;
        applyPose();
        rootMotion_ = loadedRootMotion;
        model_->poseChanged();
    }
}

void QOAnimCon::postLoadAll()
{
    // The controllers are collected before any is changed: postLoad can terminate other
    // controllers, and nextProcess takes no position of its own, so the walk is finished first.
    std::vector<QOAnimCon*> controllers;
    for (Process* process = firstProcess(-1); process; process = nextProcess()) {
        if (process->getProcType() == ProcType)
            if (auto* controller = dynamic_cast<QOAnimCon*>(process))
                controllers.push_back(controller);
    }
    for (QOAnimCon* controller : controllers)
        controller->postLoad();
}

void QOAnimCon::poseAllAfterLoad()
{
    for (Process* process = firstProcess(-1); process; process = nextProcess()) {
        auto* controller = dynamic_cast<QOAnimCon*>(process);
        AnimatedModel* model = controller ? controller->model_ : nullptr;
        if (!model)
            continue;
        // The clips' pose goes on before the joints below, since it would otherwise overwrite the
        // angles they hold.
        if (controller->applyTransforms_) {
            controller->applyPose();
            model->poseChanged();
        }
        bool matrixUpdated = false;
        for (DList* node = controller->boneControllers_.head(); node; node = node->next()) {
            const auto* limit = static_cast<const JointLimit*>(node);
            const int index = model->findNode(limit->bone);
            if (index < 0)
                continue;
            // hold recomputes node transforms in the world, which needs a current model matrix;
            // once per model is enough, and a model without a matching joint skips it.
            if (!matrixUpdated) {
                model->updateMatrix();
                matrixUpdated = true;
            }
            limit->hold(*model, index);
        }
    }
}

// Clips and play states ------------------------------------------------------------------------

AnimationClip* QOAnimCon::holdingClip(std::int32_t id, std::int32_t* heldTime) const
{
    // The slot order decides heldTime when a clip plays in several slots: at 400 ms in the upper
    // primary and 250 ms in the lower, the answer is 400.
    for (int slot : {PrimaryUpper, PrimaryLower, TransitionUpper, TransitionLower, Idle}) {
        if (plays(states_[slot], id)) {
            if (heldTime)
                *heldTime = states_[slot].time;
            return states_[slot].clip;
        }
    }
    return nullptr;
}

AnimationClip* QOAnimCon::acquireClip(std::int32_t id)
{
    // A clip already in a slot is returned without a further cache reference; only a clip not held
    // takes one.
    if (AnimationClip* clip = holdingClip(id, nullptr))
        return clip;
    return AnimationCache::global().acquire(id);
}

// Gives up the slot's share of its clip but leaves the slot's fields, so the caller must reset or
// overwrite them. While another slot holds the same clip nothing happens at all: a clip on both
// halves of the body ends once, with the end callback of the slot that lets go last.
void QOAnimCon::releaseState(int slot)
{
    AnimPlayState& state = states_[slot];
    AnimationClip* clip = state.clip;
    if (!clip)
        return;
    for (int other = 0; other < 5; ++other) {
        if (other != slot && states_[other].clip == clip)
            return;
    }
    // Read before the release, after which the clip may no longer exist.
    const std::int32_t id = clip->animationId;
    AnimationCache::global().release(clip);
    const AnimPlayState::Callback end = state.callbacks[CallbackAnimEnd];
    if (!destroying_ && end.function) {
        // The former value is put back instead of 0, so an animation ending inside another
        // callback does not clear the outer one's mark.
        const std::uint8_t outer = inCallback_;
        inCallback_ = 1;
        end.function(id, end.first, modelItem_, end.second, 0);
        inCallback_ = outer;
    }
    if (Item* item = modelItem_.get(); item && motionSounds)
        motionSounds->remove(item->type(), id);
}

void QOAnimCon::dropState(int slot)
{
    releaseState(slot);
    states_[slot].reset();
}

// Chooses where a clip starts. A start marker comes first, then the time of a copy already playing
// if no restart is asked for, which keeps the two halves of the body in step, and last the
// request's own start time.
std::int32_t QOAnimCon::startTimeFor(const AnimRequest& request, AnimationClip* clip) const
{
    if (request.startMarker > 0) {
        const std::int32_t at = clip->getMarkerTime(request.startMarker);
        // One past the marker, so a marker at 500 starts the clip at 501. A marker that is not
        // found (-1) or has the largest time starts at 0, which also keeps the addition from
        // overflowing.
        return at == -1 || at == std::numeric_limits<std::int32_t>::max() ? 0 : at + 1;
    }
    std::int32_t heldTime = 0;
    if (request.restart == 0 && holdingClip(request.animationId, &heldTime))
        return heldTime;
    return request.startTime;
}

bool QOAnimCon::applyRequest(int slot, const AnimRequest& request, bool lockedChannel, bool transition)
{
    // A reference of its own keeps the clip loaded while the slot lets go of what it played.
    AnimationCache& cache = AnimationCache::global();
    // A clip that cannot be had leaves the slot playing what it did.
    AnimationClip* clip = cache.acquire(request.animationId);
    if (!clip)
        return false;
    // Worked out before dropState, because the held time may be in the very slot that is emptied.
    const std::int32_t start = startTimeFor(request, clip);
    dropState(slot);
    // If another slot still holds the clip, its reference serves this slot too and the one taken
    // above is given back; otherwise that one becomes the controller's.
    if (holdingClip(request.animationId, nullptr))
        cache.release(clip);
    states_[slot].apply(request, clip, start, lockedChannel, transition);
    return true;
}

// Playing --------------------------------------------------------------------------------------

bool QOAnimCon::playChannel(int channel, const AnimRequest& request)
{
    const bool bit = (request.lockFlags & bitOf[channel]) != 0;
    const AnimPlayState& primary = states_[primaryOf[channel]];
    const AnimPlayState& transition = states_[transitionOf[channel]];
    // A locked channel yields only to a request that carries the channel's lock bit; the new slot
    // is then locked in turn.
    if (!bit && (primary.locked || transition.locked))
        return false;
    return applyRequest(primaryOf[channel], request, bit, false);
}

bool QOAnimCon::playAnimation(const AnimRequest& request)
{
    if (request.animationId == -1 || isLocked()) {
        logMessage("AnimationController: Illegal call to playAnimation");
        return false;
    }
    // A running blend is dropped on each channel that the request may take, so it does not go on
    // over the new primary. A locked transition stays unless the request carries that channel's
    // bit.
    for (int channel = 0; channel < 2; ++channel) {
        const AnimPlayState& transition = states_[transitionOf[channel]];
        if (transition.clip && ((request.lockFlags & bitOf[channel]) || !transition.locked))
            dropState(transitionOf[channel]);
    }
    const bool lower = playChannel(1, request);
    const bool upper = playChannel(0, request);
    // One channel is enough for success; the other may be locked by something else.
    if (lower || upper)
        currentAnimation_ = request.animationId;
    return lower || upper;
}

// Blends one channel to the requested clip. With no blend running, the clip goes into the
// transition slot beside the primary. With one running, say from A to B when C is asked for, B
// becomes the primary at once, A is released and C blends in from B.
bool QOAnimCon::transitionChannel(int channel, const AnimRequest& request)
{
    const bool bit = (request.lockFlags & bitOf[channel]) != 0;
    const int p = primaryOf[channel];
    const int t = transitionOf[channel];
    if (!states_[t].clip) {
        if (!bit && states_[p].locked)
            return false;
        // With nothing to blend from, the clip is played outright, and by playAnimation, which
        // tries both channels and not just this one.
        if (!states_[p].clip)
            return playAnimation(request);
        return applyRequest(t, request, bit, true);
    }
    if (!bit && states_[t].locked)
        return false;
    AnimationCache& cache = AnimationCache::global();
    // Holds the requested clip through the shuffle: it may be the one releaseState lets go of
    // below. A clip that cannot be loaded is also found out here, before the running blend is
    // given up.
    AnimationClip* pin = cache.acquire(request.animationId);
    if (!pin)
        return false;
    // The running blend is taken as finished.
    releaseState(p);
    // The clip's reference moves with the copy, so the transition slot is only reset; dropping it
    // would count as an end of the clip.
    states_[p].copy(states_[t]);
    states_[t].reset();
    const bool took = applyRequest(t, request, bit, true);
    cache.release(pin);
    return took;
}

bool QOAnimCon::relockClip(std::int32_t animationId, std::uint32_t lockFlags)
{
    bool found = false;
    for (int channel = 0; channel < 2; ++channel)
        for (int slot : {primaryOf[channel], transitionOf[channel]})
            if (plays(states_[slot], animationId)) {
                // True when the clip plays on either channel, even if lockFlags names neither and
                // no lock is set.
                found = true;
                if (lockFlags & bitOf[channel])
                    states_[slot].locked = 1;
            }
    return found;
}

bool QOAnimCon::transitionToAnimation(const AnimRequest& request)
{
    if (request.animationId == -1 || isLocked()) {
        logMessage("AnimationController: Illegal call to transitionToAnimation");
        return false;
    }
    const bool upper = transitionChannel(0, request);
    const bool lower = transitionChannel(1, request);
    if (upper || lower)
        currentAnimation_ = request.animationId;
    return upper || lower;
}

void QOAnimCon::stopChannel(int channel, std::int32_t animationId, std::int32_t blendMs, bool& result)
{
    AnimPlayState& primary = states_[primaryOf[channel]];
    AnimPlayState& transition = states_[transitionOf[channel]];
    // Only the primary matters here; stopAnimation has already dropped transitions to this clip.
    if (!plays(primary, animationId))
        return;
    primary.locked = 0;
    if (transition.clip) {
        // The blend already leads away from the clip, so it is only shortened to end blendMs from
        // now: at clock 200 with blendMs 150 a length of 500 becomes 350, while one of 300 stays.
        // The 64-bit sum cannot overflow.
        const std::int64_t cut = std::int64_t{blendMs} + transition.blendClock;
        if (cut < transition.rotationLength)
            transition.rotationLength = static_cast<std::int32_t>(cut);
        return;
    }
    const int other = 1 - channel;
    // Looks for something to blend to, so that this half of the body joins the other: first the
    // other channel's transition, then its primary, then the idle clip. The clip being stopped is
    // passed over.
    for (int slot : {transitionOf[other], primaryOf[other], static_cast<int>(Idle)}) {
        const AnimPlayState& candidate = states_[slot];
        if (!candidate.clip || candidate.clip->animationId == animationId)
            continue;
        AnimRequest request;
        request.animationId = candidate.clip->animationId;
        request.rotationBlend = blendMs;
        request.translationBlend = -1;
        const AnimPlayState& otherTransition = states_[transitionOf[other]];
        request.startTime = otherTransition.clip ? otherTransition.time : 0;
        // Speed, direction and callbacks are taken from the chosen slot, so this half plays the
        // clip the way that slot does.
        request.speed = candidate.speed;
        request.reverse = candidate.reverse;
        request.mask = ~candidate.flags;
        for (int n = 0; n < 4; ++n)
            request.callbacks[n] = {candidate.callbacks[n].index, candidate.callbacks[n].first,
                                    candidate.callbacks[n].second};
        transitionChannel(channel, request);
        return;
    }
    // Nothing else plays, so the slot is emptied at once. Only an emptied slot sets result; a clip
    // that blends out leaves it as it was.
    dropState(primaryOf[channel]);
    result = true;
}

bool QOAnimCon::stopAnimation(std::int32_t animationId, std::int32_t blendMs)
{
    if (isLocked()) {
        logMessage("AnimationController: Illegal call to stopAnimation");
        return false;
    }
    bool result = false;
    // Dropped before the channels are looked at: stopChannel would otherwise take a transition to
    // this same clip for a blend leading away from it.
    for (int slot : {TransitionUpper, TransitionLower}) {
        if (plays(states_[slot], animationId)) {
            dropState(slot);
            result = true;
        }
    }
    stopChannel(0, animationId, blendMs, result);
    stopChannel(1, animationId, blendMs, result);
    return result;
}

bool QOAnimCon::setIdleAnimation(std::int32_t animationId)
{
    if (animationId == -1)
        return false;
    if (isLocked())
        logMessage("AnimationController: Illegal call to setIdleAnimation!");
    if (plays(states_[Idle], animationId))
        return true;
    // Read before the slot is dropped; it tells which channels were showing the old idle and
    // should move to the new one.
    const std::int32_t oldId = states_[Idle].clip ? states_[Idle].clip->animationId : -1;
    AnimationCache& cache = AnimationCache::global();
    AnimationClip* clip = cache.acquire(animationId);
    dropState(Idle);
    // True even though the clip could not be loaded: the idle slot is then empty, and the channels
    // keep what they play.
    if (!clip)
        return true;
    if (holdingClip(animationId, nullptr))
        cache.release(clip);
    // The idle slot holds the clip without playing it through applyRequest. It keeps the clip
    // loaded, and stopChannel can fall back on it.
    states_[Idle].clip = clip;
    states_[Idle].length = clip->lengthMs();

    AnimRequest blend;
    blend.animationId = animationId;
    blend.rotationBlend = 150;
    for (int channel = 0; channel < 2; ++channel) {
        const int p = primaryOf[channel];
        const int t = transitionOf[channel];
        // An empty channel starts the new idle at once, and one that shows the old idle blends
        // over in 150 ms. A channel busy with another animation is left alone.
        if (!states_[p].clip) {
            AnimRequest now;
            now.animationId = animationId;
            applyRequest(p, now, false, false);
        } else if (oldId != -1 && plays(states_[p], oldId) && !states_[t].clip) {
            transitionChannel(channel, blend);
        }
        // The channel was on its way to the old idle; that blend is dropped and begun again toward
        // the new one.
        if (oldId != -1 && plays(states_[t], oldId)) {
            dropState(t);
            transitionChannel(channel, blend);
        }
    }
    return true;
}

std::int32_t QOAnimCon::getIdleAnimation() const
{
    return states_[Idle].clip ? states_[Idle].clip->animationId : -1;
}

void QOAnimCon::clearIdleAnimation()
{
    // Channels already playing the idle clip go on with it, and with its cache reference.
    dropState(Idle);
}

void QOAnimCon::unlock(std::uint32_t bits)
{
    for (int channel = 0; channel < 2; ++channel) {
        if (bits & bitOf[channel]) {
            states_[primaryOf[channel]].locked = 0;
            states_[transitionOf[channel]].locked = 0;
        }
    }
}

void QOAnimCon::changeFlags(std::int32_t animationId, std::uint32_t clear, std::uint32_t set)
{
    for (AnimPlayState& state : states_) {
        // A bit in both masks ends up cleared: flags 3 with set 5 and clear 1 give 7, then 6.
        if (plays(state, animationId))
            state.flags = (state.flags | set) & ~clear;
    }
}

void QOAnimCon::clearCallbacks(std::int32_t animationId, const std::int32_t indexes[4])
{
    for (AnimPlayState& state : states_) {
        if (!plays(state, animationId))
            continue;
        for (int n = 0; n < 4; ++n) {
            // Compared role by role, so a callback that has since been replaced by a different
            // index stays.
            if (state.callbacks[n].index == indexes[n])
                state.callbacks[n] = {};
        }
    }
}

void QOAnimCon::clearCallbackIndex(std::int32_t index)
{
    for (AnimPlayState& state : states_) {
        if (!state.clip)
            continue;
        // Here the index is cleared in whatever role it stands, for all clips in the slots.
        for (AnimPlayState::Callback& callback : state.callbacks) {
            if (callback.index == index)
                callback = {};
        }
    }
}

// Queries --------------------------------------------------------------------------------------

AnimationClip* QOAnimCon::queryClip(std::int32_t id, bool& acquired)
{
    // Tells the caller whether the clip was fetched just for the question and must be released
    // again; a clip found in a slot must not be.
    acquired = false;
    if (AnimationClip* clip = holdingClip(id, nullptr))
        return clip;
    AnimationClip* clip = AnimationCache::global().acquire(id);
    acquired = clip != nullptr;
    return clip;
}

std::int32_t QOAnimCon::getMarkerTime(std::int32_t animationId, std::int32_t markerId)
{
    bool acquired = false;
    AnimationClip* clip = queryClip(animationId, acquired);
    const std::int32_t time = clip ? clip->getMarkerTime(markerId) : -1;
    if (acquired)
        AnimationCache::global().release(clip);
    return time;
}

std::int32_t QOAnimCon::getFrameCount(std::int32_t animationId)
{
    bool acquired = false;
    AnimationClip* clip = queryClip(animationId, acquired);
    const std::int32_t frames = clip ? clip->getFrameCount() : 0;
    if (acquired)
        AnimationCache::global().release(clip);
    return frames;
}

bool QOAnimCon::getRootOffset(std::int32_t animationId, Vector3& offset, std::int32_t time)
{
    bool acquired = false;
    AnimationClip* clip = queryClip(animationId, acquired);
    if (!clip)
        return false;
    // -1 asks for the end of the clip, at 30 frames a second: 45 frames give 1500 ms. The product
    // is formed in 64 bits so that long clips do not overflow it.
    const std::int32_t at =
        time == -1 ? static_cast<std::int32_t>(std::int64_t{clip->getFrameCount()} * 100 / 3) : time;
    Quaternion rotation;
    Vector3 translation;
    std::int32_t sampleTime = 0;
    // Sampled before the release; afterwards only the copied values are used.
    const bool sampled = clip->samplePose(at, rootBone_, rotation, translation, sampleTime);
    if (acquired)
        AnimationCache::global().release(clip);
    if (!sampled)
        return false;
    if (scaleSwitch_)
        translation = Vector3(translation.x * animationScale_.x, translation.y * animationScale_.y,
                              translation.z * animationScale_.z);
    // How far the root stands from its bind position, in the model's scale. Axes the animation's
    // channels switch off are zeroed below, and offset is not written on failure.
    offset = translation - modelRootTranslation_;
    std::uint8_t x = 1, y = 1, z = 1;
    getAnimationChannels(animationId, x, y, z);
    if (!x)
        offset.x = 0.0f;
    if (!y)
        offset.y = 0.0f;
    if (!z)
        offset.z = 0.0f;
    return true;
}

// Configuration --------------------------------------------------------------------------------

void QOAnimCon::setApplyTransforms()
{
    // Works from this controller down through its slaves; masters above keep their setting. The
    // count ends the walk should the links ever form a ring.
    QOAnimCon* controller = this;
    for (int n = 0; controller && n < chainLimit; ++n, controller = controller->slave())
        controller->applyTransforms_ = 1;
}

void QOAnimCon::clearApplyTransforms()
{
    QOAnimCon* controller = this;
    for (int n = 0; controller && n < chainLimit; ++n, controller = controller->slave())
        controller->applyTransforms_ = 0;
}

void QOAnimCon::poseNow()
{
    QOAnimCon* controller = this;
    for (int n = 0; controller && n < chainLimit; ++n, controller = controller->slave()) {
        // A slave without a model is skipped, but the walk goes on to those behind it.
        if (!controller->model_)
            continue;
        controller->applyPose();
        controller->model_->poseChanged();
    }
}

void QOAnimCon::setIncludeBones(const std::int32_t* ids, int count)
{
    // A null list or a count of 0 or less takes the restriction away; hasInclude_ records whether
    // there is one.
    hasInclude_ = ids && count > 0;
    include_.assign(hasInclude_ ? ids : nullptr, hasInclude_ ? ids + count : nullptr);
}

void QOAnimCon::setExcludeBones(const std::int32_t* ids, int count)
{
    const bool any = ids && count > 0;
    exclude_.assign(any ? ids : nullptr, any ? ids + count : nullptr);
}

void QOAnimCon::setAnimationScale(const Vector3& scale)
{
    animationScale_ = scale;
    // Compared exactly with 1, so the plain scale skips the multiplications and divisions
    // altogether.
    scaleSwitch_ = scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f;
    deriveRootTranslation();
}

// Puts other, with the slaves behind it, between this controller and its present slave: A with
// slave B, given C with slave D, becomes A, C, D, B. The links are process numbers, so both
// controllers need to be in the process table for them to resolve.
void QOAnimCon::linkSlave(QOAnimCon* other)
{
    if (!other || other == this)
        return;
    // A controller already in this chain would close it into a ring.
    QOAnimCon* up = this;
    for (int n = 0; up && n < chainLimit; ++n, up = up->master())
        if (up == other)
            return;
    QOAnimCon* tail = other;
    for (int n = 0; n < chainLimit; ++n) {
        // The whole added chain takes over this controller's transform switch while its tail is
        // being looked for.
        tail->applyTransforms_ = applyTransforms_;
        QOAnimCon* next = tail->slave();
        if (!next || next == this)
            break;
        tail = next;
    }
    // Read before slavePid_ is overwritten, or the old slaves would be lost from the chain.
    QOAnimCon* after = slave();
    slavePid_ = other->getPid();
    other->masterPid_ = getPid();
    tail->slavePid_ = after ? after->getPid() : -1;
    if (after)
        after->masterPid_ = tail->getPid();
}

// Takes this controller itself out of its chain, wherever it stands, and joins its neighbours: A,
// B, C without B is A, C. False when it was in no chain.
bool QOAnimCon::unlinkSlave()
{
    if (masterPid_ == -1 && slavePid_ == -1)
        return false;
    QOAnimCon* up = master();
    QOAnimCon* down = slave();
    // A controller whose master has gone from the table counts as the head too. The first slave
    // becomes the new head and, if the model named this controller, the one the model names.
    if (!up) {
        if (down) {
            down->masterPid_ = -1;
            if (model_ && model_->animController() == this)
                model_->setAnimController(down);
        }
    } else {
        up->slavePid_ = down ? down->getPid() : -1;
        if (down)
            down->masterPid_ = up->getPid();
    }
    masterPid_ = -1;
    slavePid_ = -1;
    return true;
}
