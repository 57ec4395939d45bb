// Operations of the controller for tools and debugging.

#include "motion/animation/QOAnimCon.h"

#include "motion/animation/AnimationClip.h"

#include <algorithm>

// Takes just the id and the speed from the request. The speed is set after setIdleAnimation, since
// the slot may have had no clip before it.
bool QOAnimCon::setIdleFromRequest(const AnimRequest& request)
{
    const bool answer = setIdleAnimation(request.animationId);
    if (states_[Idle].clip)
        states_[Idle].speed = request.speed;
    return answer;
}

// Plain membership, so an empty list answers false for every bone, whereas applyPose applies the
// list only while hasInclude_ is set.
bool QOAnimCon::isIncludedBone(std::int32_t bone) const
{
    return std::find(include_.begin(), include_.end(), bone) != include_.end();
}

bool QOAnimCon::isExcludedBone(std::int32_t bone) const
{
    return std::find(exclude_.begin(), exclude_.end(), bone) != exclude_.end();
}

// Changes each slot that plays the clip, so a clip shared by both channels turns round in both.
void QOAnimCon::setReverse(std::int32_t animationId, bool reverse)
{
    for (AnimPlayState& state : states_) {
        if (state.clip && state.clip->animationId == animationId)
            state.reverse = reverse ? 1 : 0;
    }
}

// update(0) still runs one step of 0 ms and poses the model, so the new frame shows at once and a
// time past the end is handled as an ended clip.
void QOAnimCon::jumpToFrame(std::int32_t frame)
{
    const std::int32_t time = truncateToInt(static_cast<float>(frame) * msPerFrame);
    states_[PrimaryUpper].time = time;
    states_[PrimaryLower].time = time;
    debugFrame_ = frame;
    update(0);
}

// Frames count at 0.03 per millisecond, so 34 ms is just over one frame: a sample time of 34 gives
// 1.02, cut to 1.
std::int32_t QOAnimCon::stepFrame()
{
    update(34);
    debugFrame_ = truncateToInt(static_cast<float>(states_[PrimaryLower].sampleTime) * 0.03f);
    return debugFrame_;
}

void QOAnimCon::updateNow()
{
    const std::uint32_t now = tick();
    std::int32_t dt = hadTick_ ? static_cast<std::int32_t>(now - previousTick_) : 1;
    if (dt < 1)
        dt = 1;
    update(dt);
    previousTick_ = now;
    hadTick_ = true;
}

// The first match wins: primaries come before transitions and Idle is last.
AnimPlayState* QOAnimCon::findPlayState(std::int32_t animationId)
{
    for (int slot : {PrimaryUpper, PrimaryLower, TransitionUpper, TransitionLower, Idle}) {
        if (states_[slot].clip && states_[slot].clip->animationId == animationId)
            return &states_[slot];
    }
    return nullptr;
}

// Moves the blended-in clip to the primary slot. The old primary is released before the copy
// overwrites it.
void QOAnimCon::completeTransition(int channel)
{
    const int p = channel == 0 ? PrimaryUpper : PrimaryLower;
    const int t = channel == 0 ? TransitionUpper : TransitionLower;
    if (!states_[t].clip)
        return;
    releaseState(p);
    states_[p].copy(states_[t]);
    states_[t].reset();
}
