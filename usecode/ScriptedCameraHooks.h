#pragma once
// What a scripted camera needs of the game around it: the camera controller and its slot, the
// avatar and the game view's input, the heads-up bar, the sound listener, the fast area, the
// frame's real time and the eye effect. The game fills them in; a hook left empty does nothing (or
// answers none).

#include <cstdint>

#include "core/Vector3.h"

class CameraController;
class Item;

struct ScriptedCameraHooks {
    // The game's camera controller, null without one.
    CameraController* (*camera)() = nullptr;
    void (*stopAvatar)() = nullptr;
    // The view state's scripted flag; answers the previous one.
    bool (*setViewScripted)(bool scripted) = nullptr;
    // The player's interaction is cancelled, containers closed and world input switched off;
    // answers whether input was on.
    bool (*holdInput)() = nullptr;
    void (*restoreInput)(bool enabled) = nullptr;
    // The avatar's record is held by a script (a conversation hid the interface already).
    bool (*avatarScriptHeld)() = nullptr;
    // The heads-up bar's mode and slot switch, answering the previous.
    std::int32_t (*setHudMode)(std::int32_t mode) = nullptr;
    std::int32_t (*showHudSlots)(std::int32_t on) = nullptr;
    void (*setCutsceneListener)(bool on) = nullptr;
    // Sets the fast area's refresh switch; updates the fast area around the view at once.
    void (*refreshFastArea)() = nullptr;
    void (*updateFastArea)() = nullptr;
    // Milliseconds of the last frame before the game speed factor.
    std::uint32_t (*realFrameMs)() = nullptr;
    // World effect 1010 variant 5 at the point: the effect's item, or null.
    Item* (*createEyeEffect)(const Vector3& at) = nullptr;

    static ScriptedCameraHooks& get();
};
