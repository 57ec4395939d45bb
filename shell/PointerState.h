#pragma once
// The program-wide pointer state that the game view shares with conversations and cutscenes: the
// remembered cursor, whether the system cursor stands there, the mouse-look positions and the
// look settings the key commands change.

#include <cstdint>

struct PointerState {
    std::int32_t cursorX = 320;
    std::int32_t cursorY = 240;
    // The system cursor stands at the remembered position; cleared by every synthetic event.
    std::int32_t cursorSynced = 0;
    // The next mouse event resets the look position to its own.
    std::int32_t resyncPending = 0;
    std::int32_t lookMouseX = 320;
    std::int32_t lookMouseY = 240;
    std::int32_t tooltipX = 0;
    std::int32_t tooltipY = 0;
    // Radians per gump pixel.
    float lookSensitivity = 0.00125f;
    // Cleared by the movie player while a movie plays.
    std::int32_t lookEnabled = 1;
    std::int32_t pitchDirection = 1;
};

extern PointerState pointerState;
