/*
 * Holds the playback state of one clip: its time, its blend weights and the markers it has yet to
 * fire. apply starts a clip from a request, advanceTime moves the time and fires the markers
 * passed, and advanceBlend raises the weights of a transition. markerCursor remembers where the
 * last firing ended, so successive calls cover adjoining stretches of time. Marker callbacks may
 * replace or empty this very state, so the firing code checks the clip again after each one. save
 * and load carry the state through a saved game, with clips stored as ids and callbacks as table
 * indexes.
 */
#include "motion/animation/AnimPlayState.h"

#include "audio/MotionSoundEffectManager.h"
#include "world/ItemHandle.h"
#include "motion/animation/AnimationClip.h"
#include "core/SaveFields.h"

#include <cmath>
#include <limits>

using namespace savefields;

namespace {

// load accepts only this exact value, so a change to the record's layout needs a new one.
constexpr float recordVersion = 1.0f;

// Time sums are made in 64 bits and brought back here, so they stop at the limits instead of
// overflowing.
std::int32_t clampToInt(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace

// Drops the fraction toward zero, so 16.5 gives 16 and -1.9 gives -1. NaN and values out of range
// are caught first because converting them to an integer is undefined.
std::int32_t truncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // As a float this constant rounds up to 2147483648, so the test catches every value too large
    // for the result.
    if (value >= 2147483647.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

void AnimPlayState::reset()
{
    *this = AnimPlayState();
}

// Without transition the blend lengths, weights and clock keep their former values.
void AnimPlayState::apply(const AnimRequest& request, AnimationClip* newClip, std::int32_t startTime,
                          bool lockedChannel, bool transition)
{
    clip = newClip;
    locked = lockedChannel ? 1 : 0;
    reverse = request.reverse;
    length = newClip ? newClip->lengthMs() : 0;
    time = startTime;
    // The firing window includes its ends, so a marker exactly at startTime can still fire.
    markerCursor = startTime;
    speed = request.speed;
    // The request's mask names what to suppress: a bit set there is clear in flags.
    flags = ~request.mask;
    for (int n = 0; n < 4; ++n) {
        const AnimCallbackSpec& spec = request.callbacks[n];
        const bool known = FrameCallbackTable::isValidIndex(spec.index);
        // The index is kept beside the function because save writes the index and load looks the
        // function up again.
        callbacks[n] = {known ? spec.index : 0, FrameCallbackTable::animation(spec.index), spec.first, spec.second};
    }
    if (transition) {
        rotationLength = request.rotationBlend;
        // -1 means the same length as the rotation: a rotation blend of 200 with -1 gives 200 for
        // both.
        translationLength = request.translationBlend == -1 ? request.rotationBlend : request.translationBlend;
        rotationWeight = 0.0f;
        translationWeight = 0.0f;
        blendClock = 0;
    }
}

void AnimPlayState::advanceTime(std::int32_t dt, bool fireMarkers, const MarkerContext& context)
{
    if (!clip)
        return;
    // The fraction is lost on each call: 33 at speed 0.5 advances 16, not 16.5.
    const std::int64_t step = truncateToInt(static_cast<float>(dt) * speed);
    time = clampToInt(reverse ? std::int64_t{time} - step : std::int64_t{time} + step);
    // When nothing is fired markerCursor stays behind, so a later firing also covers this stretch.
    if (fireMarkers && !clip->markers.empty())
        fire(context);
}

// Answers true once both weights have reached 1.
bool AnimPlayState::advanceBlend(std::int32_t dt)
{
    blendClock = clampToInt(std::int64_t{blendClock} + truncateToInt(static_cast<float>(dt) * speed));
    auto weight = [this](std::int32_t length) {
        // A blend without length is complete at once, which also avoids a division by zero.
        // Otherwise a clock of 50 over a length of 200 gives 0.25.
        if (length <= 0)
            return 1.0f;
        const float w = static_cast<float>(blendClock) / static_cast<float>(length);
        return w > 1.0f ? 1.0f : w;
    };
    rotationWeight = weight(rotationLength);
    translationWeight = translationLength == rotationLength ? rotationWeight : weight(translationLength);
    return rotationWeight >= 1.0f && translationWeight >= 1.0f;
}

// Runs one callback with the context marked as being inside it, then puts the outer values back so
// that nested firings unwind properly.
void AnimPlayState::callMarker(int slot, std::int32_t value, std::int32_t markerTime, const MarkerContext& context)
{
    // Copied, as the callback may overwrite this state while it runs; after the call only the
    // context is touched.
    const Callback callback = callbacks[slot];
    if (!callback.function)
        return;
    static const ItemHandle noItem;
    const std::int32_t id = clip->animationId;
    std::uint8_t outer = 0;
    if (context.inCallback) {
        outer = *context.inCallback;
        *context.inCallback = 1;
    }
    FiringMarker outerMarker;
    if (context.firing) {
        outerMarker = *context.firing;
        *context.firing = {clip, markerTime};
    }
    callback.function(id, value, context.item ? *context.item : noItem, callback.first, callback.second);
    if (context.firing)
        *context.firing = outerMarker;
    if (context.inCallback)
        *context.inCallback = outer;
}

// Fires the markers between markerCursor and time, both included, and answers whether one took
// effect. Playing in reverse swaps the ends, visits the markers from last to first and ignores
// loop markers.
bool AnimPlayState::fire(const MarkerContext& context)
{
    AnimationClip* const firing = clip;
    if (!firing || firing->markers.empty())
        return false;
    const bool backwards = reverse != 0;
    const std::uint32_t kinds = backwards ? context.kindMask & ~FlagLoop : context.kindMask;
    // Worked out anew after each callback, since that may have changed flags. The context's extra
    // bits count even where flags has them clear.
    auto enabledNow = [&] { return ((kinds & flags) | context.extra) & (backwards ? ~FlagLoop : ~0u); };
    std::uint32_t enabled = enabledNow();
    bool fired = false;

    // The second pass runs only after a loop to a nonzero start, and covers the stretch from there
    // to the wrapped time.
    for (int pass = 0; pass < 2; ++pass) {
        std::int32_t low = backwards ? time : markerCursor;
        std::int32_t high = backwards ? markerCursor : time;
        std::int32_t loopStart = 0;
        bool looped = false;
        bool stop = false;
        const std::size_t count = firing->markers.size();
        for (std::size_t step = 0; step < count; ++step) {
            // A callback that emptied or replaced the state ends the firing.
            if (clip != firing)
                return fired;
            const AnimationMarker marker = firing->markers[backwards ? count - 1 - step : step];
            if (marker.time < low || marker.time > high)
                continue;
            switch (marker.id) {
            case 1:
                if (!(enabled & FlagLoop))
                    break;
                if (callbacks[CallbackLoop].function && (enabled & CallbackBit)) {
                    callMarker(CallbackLoop, marker.time, marker.time, context);
                    if (clip != firing)
                        return true;
                    enabled = enabledNow();
                }
                fired = true;
                // The parameter is a frame number, turned into milliseconds to compare with marker
                // times.
                loopStart = truncateToInt(static_cast<float>(marker.parameter) * msPerFrame);
                if (loopStart == marker.time) {
                    // A loop onto its own marker holds the clip there: time goes one below it and
                    // the cursor ends on it, so the next advance meets the marker again. It also
                    // keeps a zero span out of the remainder below.
                    time = clampToInt(std::int64_t{loopStart} - 1);
                    stop = true;
                } else {
                    const std::int64_t span = std::int64_t{marker.time} - loopStart;
                    // Carries the overshoot into the loop: with the marker at 1000, a start of 400
                    // and time 1250, the remainder of 250 by 600 is 250, giving 650.
                    time = clampToInt((std::int64_t{time} - marker.time) % span + loopStart);
                    looped = true;
                }
                // Time has turned back here, so later markers beyond the loop point must not fire
                // in this pass.
                high = marker.time;
                break;
            case 2:
                if ((enabled & FlagContact) && (enabled & CallbackBit)) {
                    fired = true;
                    callMarker(CallbackContact, static_cast<std::int32_t>(marker.parameter), marker.time, context);
                    if (clip != firing)
                        return true;
                    enabled = enabledNow();
                }
                break;
            case 3:
                if (enabled & FlagSound) {
                    fired = true;
                    if (motionSounds)
                        motionSounds->play(context.itemType, firing->animationId,
                                           static_cast<std::int32_t>(marker.parameter));
                }
                break;
            case 4:
                if ((enabled & FlagEvent) && callbacks[CallbackEvent].function) {
                    fired = true;
                    callMarker(CallbackEvent, static_cast<std::int32_t>(marker.parameter), marker.time, context);
                    if (clip != firing)
                        return true;
                    enabled = enabledNow();
                }
                break;
            default:
                break;
            }
        }
        if (!looped || stop || loopStart == 0)
            break;
        markerCursor = loopStart;
    }
    // Playing forward, the next window starts just after time, so a marker exactly at time is not
    // fired twice.
    markerCursor = clampToInt(std::int64_t{time} + 1);
    return fired;
}

bool AnimPlayState::save(std::FILE* file) const
{
    if (!writeFloat(file, recordVersion) || !writeInt(file, clip ? clip->animationId : -1))
        return false;
    // An empty state is only the version and the id -1; load stops at the same place.
    if (!clip)
        return true;
    bool ok = writeFloat(file, speed) && writeInt(file, time) && writeInt(file, markerCursor) &&
              writeInt(file, sampleTime) && writeInt(file, length) && writeFloat(file, rotationWeight) &&
              writeInt(file, rotationLength) && writeFloat(file, translationWeight) &&
              writeInt(file, translationLength) && writeInt(file, blendClock) && writeByte(file, reverse) &&
              writeWord(file, flags);
    for (const Callback& callback : callbacks)
        ok = ok && writeInt(file, callback.index) && writeInt(file, callback.first) && writeInt(file, callback.second);
    return ok;
}

// Fills a separate state and copies it over at the end, so a failed read leaves this one empty,
// not half loaded. The fields must be read in the order save writes them.
bool AnimPlayState::load(std::FILE* file, const ClipSource& acquire)
{
    reset();
    float version = 0.0f;
    std::int32_t id = -1;
    if (!readFloat(file, version) || version != recordVersion || !readInt(file, id))
        return false;
    if (id == -1)
        return true;
    AnimPlayState loaded;
    bool ok = readFloat(file, loaded.speed) && readInt(file, loaded.time) && readInt(file, loaded.markerCursor) &&
              readInt(file, loaded.sampleTime) && readInt(file, loaded.length) &&
              readFloat(file, loaded.rotationWeight) && readInt(file, loaded.rotationLength) &&
              readFloat(file, loaded.translationWeight) && readInt(file, loaded.translationLength) &&
              readInt(file, loaded.blendClock) && readByte(file, loaded.reverse) && readWord(file, loaded.flags);
    for (Callback& callback : loaded.callbacks) {
        ok = ok && readInt(file, callback.index) && readInt(file, callback.first) && readInt(file, callback.second);
        // One index unknown to the table rejects the whole record.
        ok = ok && FrameCallbackTable::isValidIndex(callback.index);
        callback.function = ok ? FrameCallbackTable::animation(callback.index) : nullptr;
    }
    if (!ok)
        return false;
    // Asked for only after every field is read, so the file stands at the end of the record even
    // when the clip is gone.
    loaded.clip = acquire ? acquire(id) : nullptr;
    // A clip that no longer loads leaves the state empty; the rest of the save still holds.
    if (loaded.clip)
        *this = loaded;
    return true;
}
