#pragma once
// What a flying arrow needs of the game beyond its item: the frame's world step, the sweep of its
// collision body, the bursts of the magic kinds, damage to a hit item, sticking into a model and the
// fade of a lying arrow. The game installs them; a missing hook does nothing (a missing sweep meets
// nothing).

#include "core/Vector3.h"

#include <cstdint>

class Element;
class Item;
class ItemHandle;

struct ArrowSweep {
    bool hit = false;
    Vector3 reached;              // where the body got
    Element* element = nullptr;   // the contact's element, or null
    void* node = nullptr;         // the contact's model node, or null
    Item* item = nullptr;         // the item met, or null
};

struct ArrowWorld {
    // The frame's world step (ms; 0 while time stands still).
    std::uint32_t (*frameMs)() = nullptr;
    // Sweeps the arrow's body from..to with margin 1.0: reached and what it met.
    ArrowSweep (*sweep)(const ItemHandle& arrow, const Vector3& from, const Vector3& to) = nullptr;
    // The magic kind's burst at the point (effect, area damage from the arrow), then the arrow's
    // effects stop and it is destroyed.
    void (*burst)(const ItemHandle& arrow, const Vector3& point, int kind) = nullptr;
    // Damage event to the hit item with the arrow as its source.
    void (*damageItem)(Item* hit, const ItemHandle& arrow, int amount) = nullptr;
    // Moves the arrow's model node under the hit node, shifted along the way, and fades it out.
    void (*stick)(const ItemHandle& arrow, Element* element, void* node, const Vector3& shift) = nullptr;
    // Fades the lying arrow out after its wait.
    void (*fadeOut)(const ItemHandle& arrow) = nullptr;

    static ArrowWorld& get();
};
