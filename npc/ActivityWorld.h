#pragma once
// What NPC activities, schedules and highways need of the game beyond the NPC records and items:
// the frame's step and the clock, the camera and cinematic states, walks and turns started through
// the usecode services, head turning, item use and trigger scripts, the talk event, motion sounds
// and the combatant of a combat hold. The game installs them; a missing hook does nothing and
// answers none (0, false, null).

#include "core/Vector3.h"

#include <cstdint>

class Item;
struct PathRequest;

struct ActivityWorld {
    // The frame's game-time step (ms).
    std::uint32_t (*frameMs)() = nullptr;
    // Time of day in clock units (540,000 an hour).
    std::uint32_t (*timeOfDay)() = nullptr;
    // The current map's number; -1 for none.
    int (*currentMap)() = nullptr;
    // Whether the map's items are in memory (its store is loaded).
    bool (*isMapLoaded)(int map) = nullptr;
    // A scripted camera override runs; a cinematic runs.
    bool (*cameraOverride)() = nullptr;
    bool (*cinematic)() = nullptr;
    // b - a, folded on a wrapping current map; b - a without the hook.
    Vector3 (*wrapDelta)(const Vector3& a, const Vector3& b) = nullptr;

    // A found-path walk for request.npc (the pathfinder's request); false when none started.
    bool (*startPathfind)(const PathRequest& request) = nullptr;
    // One step of turning to the heading and walking on until stopped: 2 when the NPC is not live
    // here, 1 when the walk was blocked, else 0.
    int (*walkInDirection)(int npc, float heading) = nullptr;
    // Turns the NPC to the heading (radians) over time.
    void (*startTurnToAngle)(int npc, float heading) = nullptr;
    // Head turning of a shown body.
    void (*lookAtItem)(Item* looker, Item* target, int durationMs) = nullptr;
    void (*lookAtPoint)(Item* looker, int durationMs, const Vector3& point) = nullptr;
    bool (*isHeadTurning)(Item* looker) = nullptr;

    // The NPC's talk event (usecode event 3 of its body) with the conversation entry state set.
    void (*talkEvent)(Item* body, int entryState) = nullptr;
    // Item::use of item by user (user may be null).
    void (*useItem)(Item* item, Item* user) = nullptr;
    // Runs the body's trigger script.
    void (*triggerItem)(Item* body, int trigger) = nullptr;
    // Drops every animation sound registered for the NPC.
    void (*removeMotionSounds)(int npc) = nullptr;
    // The NPC's combatant, when it has one, engages.
    void (*engageCombatant)(int npc, int arg) = nullptr;
    // Sounds bound to an animation of the NPC's body: a template's sound or a type's category sound,
    // played when the animation's sound event fires.
    void (*addTemplateSound)(int npc, int animation, Item* body, const char* category, const char* templateName) = nullptr;
    void (*addCategorySound)(int npc, int animation, Item* body, const char* category, int soundType) = nullptr;
    // Furniture: the position of the thing's model attachment point (false when it has none); the
    // NPC's controller takes it out of walking (commands cleared, animation override, shadow
    // hidden, no collisions) and slides it to the point, or back to the point with collisions, and
    // gives it back to walking (animation, shadow and collisions); teleports it (keeping its yaw); the NPC's controller's bed; the
    // body's collision bounds fixed around its model or released.
    bool (*attachPoint)(Item* thing, int number, Vector3& position) = nullptr;
    void (*settleTo)(int npc, const Vector3& point) = nullptr;
    void (*rise)(int npc, const Vector3& point) = nullptr;
    void (*endSettle)(int npc) = nullptr;
    void (*teleport)(int npc, const Vector3& point) = nullptr;
    void (*setBed)(int npc, Item* bed) = nullptr;
    void (*fixBounds)(int npc, bool fixed) = nullptr;
    // The NPC's loiter sound is tried.
    void (*playLoiterSound)(Item* body) = nullptr;

    // The calls, with the fallbacks of missing hooks.
    std::uint32_t stepMs() const { return frameMs ? frameMs() : 0; }
    int map() const { return currentMap ? currentMap() : -1; }
    Vector3 delta(const Vector3& a, const Vector3& b) const { return wrapDelta ? wrapDelta(a, b) : b - a; }

    static ActivityWorld& get();
};
