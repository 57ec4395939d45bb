#pragma once
// The flames of a burning light (its type's row decides): model nodes of the flame type's model
// attached to the light's model, flame items at the model's flame spots (faces of attach kind 50),
// or a particle effect.

#include <cstddef>

class Item;

void createFlames(Item* item);
void removeFlames(Item* item);
void attachFlameNodes(Item* item);
void detachFlameNodes(Item* item);
// Height scale of the light's flames (nothing for a flame effect).
void scaleFlames(Item* item, float scale);
// For each flame spot in turn, the items whose type's base type is type within 2 units of the spot
// (at most 510 per spot), until limit are stored in out; answers the number stored.
std::size_t collectFlameItems(int type, Item** out, Item* item, std::size_t limit);

// The node name id the attached flames carry.
constexpr int flameNodeName = 0x7FFFFFFF;
