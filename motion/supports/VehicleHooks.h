#pragma once
// What the steerable vehicle needs of the subsystems around it: the player's controls, the heads-up
// bar, the view state and camera, the music, story flags, NPC 9, seats and the muzzle on its
// model, the item mover and the missile. The game and the usecode subsystem fill them in; a hook
// left empty does nothing (or answers none).

#include "core/Vector3.h"

#include <cstdint>

class Item;

struct VehicleHooks {
    // Hands the player's controls to the object (null gives them back to the avatar).
    void (*setControlledObject)(Item* object) = nullptr;
    // The heads-up bar: the mode (0 full, 1 reduced, 2 none) and the slots, answering the previous;
    // one element shown or hidden.
    std::int32_t (*setHudMode)(std::int32_t mode) = nullptr;
    bool (*showHudSlots)(bool on) = nullptr;
    void (*setHudShown)(int element, bool shown) = nullptr;
    // The view state's mode.
    int (*viewMode)() = nullptr;
    // The orbit camera's yaw.
    float (*cameraYaw)() = nullptr;
    void (*setCameraYaw)(float yaw) = nullptr;
    // The two camera limits.
    void (*cameraLimits)(std::int32_t& first, std::int32_t& second) = nullptr;
    void (*setCameraLimits)(std::int32_t first, std::int32_t second) = nullptr;
    // A scripted camera move of the milliseconds aimed at a point; whether one runs; ending it.
    void (*startScriptedCamera)(std::int32_t milliseconds, const Vector3& target, float yaw, float pitch,
                                float distance) = nullptr;
    bool (*scriptedCameraRunning)() = nullptr;
    void (*endScriptedCamera)() = nullptr;
    // The music stack.
    void (*pushMusic)(int node, int priority, int entry, int fadeMs) = nullptr;
    void (*popMusic)(int node, int fadeMs) = nullptr;
    void (*setGlobalFlag)(int flag, int value) = nullptr;
    // The item of an NPC when it is on the current map, else null.
    Item* (*npcItem)(int npc) = nullptr;
    // An attachment point of the item's model (kind): its world position and heading; false when
    // the model has none.
    bool (*attachPoint)(Item* item, int kind, Vector3& position, float& heading) = nullptr;
    // Sends a character to a point to end facing heading.
    void (*moveItemToward)(Item* item, const Vector3& point, float heading) = nullptr;
    // The nearest item of the type within radius of point, or null.
    Item* (*findNearestItem)(int type, const Vector3& point, int radius) = nullptr;
    // Fires the vehicle's missile from the muzzle along the direction, credited to the shooter;
    // false when none could be made.
    bool (*fireMissile)(Item* vehicle, Item* shooter, const Vector3& muzzle, const Vector3& direction) = nullptr;

    static VehicleHooks& get();
};
