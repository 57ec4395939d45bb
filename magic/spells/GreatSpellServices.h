#pragma once
// What the great spells (29 to 36) ask of the game beyond the magic manager and the usecode world:
// the save lock, the camera's shake, reset and view, and the caster's combat targets. The game
// installs its services at start-up; tests install recorders. A null service does nothing (and
// answers none).

#include "core/Vector3.h"

#include <cstdint>

class Item;

struct GreatSpellServices {
    // Raises (true) or lowers (false) the save lock.
    void (*lockSaving)(bool lock) = nullptr;
    // Shakes the camera up to the kick strength; the time value is the camera's shake length in
    // seconds, each half capped by the camera.
    void (*shakeCamera)(float timeValue, std::int32_t strength) = nullptr;
    // The camera controller's one-shot reset, consumed by its next update.
    void (*resetCamera)() = nullptr;
    // Up to capacity of the caster's combat targets into out; how many.
    int (*collectTargets)(Item* caster, Item** out, int capacity) = nullptr;

    static void install(const GreatSpellServices& services);
    // The combat system's targets.
    static GreatSpellServices defaults();
    static const GreatSpellServices& get();

    // The caster's combat targets (none for a caster that is gone).
    static int targetsOf(Item* caster, Item** out, int capacity);
    // The frame's game milliseconds (0 while time is stopped) and its real ones.
    static std::uint32_t gameStepMs();
    static std::uint32_t realStepMs();
    // The item's world position as a float vector.
    static Vector3 positionOf(const Item* item);
};
