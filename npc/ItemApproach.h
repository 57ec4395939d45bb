#pragma once
// Where an NPC stands to use an item, and a one-call animation start on an item's model.

#include <cstdint>

#include "core/Vector3.h"

class Item;

// The world position of the first attach face of a kind on the item's model; installed by the
// usecode services. False (and the point untouched) when there is none or no service.
inline bool (*activityAttachPoint)(Item* item, int kind, Vector3& point) = nullptr;

// The attach kind marking where a user stands.
constexpr int approachAttachKind = 133;

// The item's approach point (updating its model first); without one the world centre of the model
// while the item is shown in the fast area, else the item's world position.
Vector3 getApproachPoint(Item* item);
// Transitions the item's animation controller to anim (restarted, at speed, blended over blendMs,
// no frame callbacks); on success idleAnim (unless -1) becomes the idle animation. False when the
// item has no controller or the transition is refused.
bool playItemAnimation(Item* item, std::int32_t anim, std::int32_t blendMs, float speed, std::int32_t idleAnim);
