#pragma once
// What a caller asks the animation controller to play: filled with the defaults, a few fields
// changed, passed by address.

#include <cstdint>

struct AnimCallbackSpec {
    std::int32_t index = 0;    // FrameCallbackTable entry, 0 none
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// Callback slots of requests and play states.
enum AnimCallbackSlot : int { CallbackContact = 0, CallbackAnimEnd = 1, CallbackLoop = 2, CallbackEvent = 3 };

struct AnimRequest {
    std::int32_t animationId = -1;     // -1 makes every play call fail
    std::int32_t startTime = 0;        // ms
    // Above 0: start just after the first marker of this id, or at 0 when the clip has none.
    std::int32_t startMarker = 0;
    // Without a start marker: 1 starts at startTime, 0 continues where another play state of the
    // controller plays the clip.
    std::uint8_t restart = 1;
    float speed = 1.0f;                // ms of animation per ms of real time
    std::int32_t rotationBlend = 250;  // ms to full rotation weight
    std::int32_t translationBlend = -1;   // ms; -1 the rotation blend
    // Bit 0 plays on a Locked upper channel and locks it; bit 1 the same for the lower channel.
    std::uint32_t lockFlags = 0;
    // Marker kinds switched off (the play state's flags are its complement).
    std::uint32_t mask = 0;
    std::uint8_t reverse = 0;
    AnimCallbackSpec callbacks[4];
};
