#pragma once
// The animation an NPC reaches with to touch, take or put a thing, chosen by the thing's height
// above the NPC's feet relative to the height of the NPC's model: seven bands from low to high.

#include "core/Vector3.h"

class Item;

// The band (0..6) of a point d units above the feet of a model h high: the first i with d below
// h x (0.1, 0.2, 0.4, 0.6, 0.8, 0.95)[i], else 6.
int reachBand(float d, float h);
int touchAnimation(Item* npc, const Vector3& point);
int getAnimation(Item* npc, const Vector3& point);
int putAnimation(Item* npc, const Vector3& point);
