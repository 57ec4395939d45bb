#pragma once
// What defeated creatures leave behind: a built-in table gives, per creature family (the parent
// type of the creature's item type), the rows that may drop with their chances and amounts. Gold
// drops as one pile whose type follows the amount; every dropped item is laid down with
// placeDroppedItem (random heading, tall items on their side, the nearest free spot).

#include "core/Vector3.h"

class Item;

// Drops the treasure of the family around the point; answers the number of items created. No gold
// drops while the avatar has no room for more.
int generateTreasure(int family, const Vector3& point);
// Lays a loose item down near the point: a random turn about z (and on its side when it is taller
// than deep), at least 50 units above the point, then on the nearest free spot, solid and still.
void placeDroppedItem(Item* item, const Vector3& point);
// The gold pile type for an amount of gold.
int goldPileType(int amount);
