#pragma once
// What one slot of the animation controller plays: a clip, its time, blend and marker progress.

#include "motion/animation/AnimRequest.h"
#include "motion/animation/FrameCallbackTable.h"

#include <cstdint>
#include <cstdio>
#include <functional>

class AnimationClip;
class ItemHandle;

class AnimPlayState {
public:
    // Flag bits: which marker kinds are honoured.
    static constexpr std::uint32_t FlagLoop = 0x1;
    static constexpr std::uint32_t FlagEvent = 0x2;
    static constexpr std::uint32_t FlagContact = 0x4;
    static constexpr std::uint32_t FlagSound = 0x8;
    // The extra bit of the controller that lets contact and loop callbacks run.
    static constexpr std::uint32_t CallbackBit = 0x10;

    struct Callback {
        std::int32_t index = 0;
        FrameCallback function = nullptr;
        std::int32_t first = 0;
        std::int32_t second = 0;
    };

    // The clip and time of the marker whose callback runs: a pose taken meanwhile shows that clip
    // at the marker's time, however far the frame's step carried the clip past it.
    struct FiringMarker {
        const AnimationClip* clip = nullptr;
        std::int32_t time = 0;
    };

    // What marker firing needs of the controller.
    struct MarkerContext {
        std::uint32_t kindMask = 15;
        std::uint32_t extra = CallbackBit;
        const ItemHandle* item = nullptr;   // the model's item, or null
        std::int32_t itemType = -1;
        // Set while a callback runs.
        std::uint8_t* inCallback = nullptr;
        // Names the marker while its callback runs.
        FiringMarker* firing = nullptr;
    };

    AnimationClip* clip = nullptr;
    float speed = 1.0f;
    std::int32_t time = 0;            // ms
    std::int32_t markerCursor = 0;    // markers from here on have not fired
    std::int32_t sampleTime = 0;
    std::int32_t length = 0;          // ms
    float rotationWeight = 0.0f;
    std::int32_t rotationLength = 0;
    float translationWeight = 0.0f;
    std::int32_t translationLength = 0;
    std::int32_t blendClock = 0;
    std::uint8_t locked = 0;
    std::uint8_t reverse = 0;
    std::uint32_t flags = 15;
    Callback callbacks[4];

    // Initial values; the clip reference is not released.
    void reset();
    void copy(const AnimPlayState& other) { *this = other; }

    // Takes the request: clip, Locked, reverse, length, time and cursor at startTime, speed,
    // flags, callbacks. A transition also takes the blend lengths and clears weights and clock.
    void apply(const AnimRequest& request, AnimationClip* newClip, std::int32_t startTime, bool lockedChannel,
               bool transition);

    // time moves by trunc(dt x speed), backwards when reversed; markers fire when fireMarkers.
    void advanceTime(std::int32_t dt, bool fireMarkers, const MarkerContext& context);
    // Blend clock and weights; true once both weights have reached 1.
    bool advanceBlend(std::int32_t dt);
    // Fires the markers between the cursor and the time; true when any fired.
    bool fire(const MarkerContext& context);

    // The record: version 1.0, the clip's id or -1, then the fields when there is a clip.
    bool save(std::FILE* file) const;
    // Takes the clip through acquire (null: the state stays empty). False for another version,
    // a callback index outside the table or a short record.
    using ClipSource = std::function<AnimationClip*(std::int32_t id)>;
    bool load(std::FILE* file, const ClipSource& acquire);

private:
    void callMarker(int slot, std::int32_t value, std::int32_t markerTime, const MarkerContext& context);
};

// Milliseconds in one frame of 30 per second.
constexpr float msPerFrame = 1000.0f / 30.0f;
// trunc(value) within 32 bits: values out of range and not-a-number become the nearest limit or 0.
std::int32_t truncateToInt(float value);
