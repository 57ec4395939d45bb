#pragma once
// How the spell classes start their effects through the spell-effect factory: each start answers
// the item of the effect's main particle, or null when no effect was built. Tests put starters of
// their own in place of the factory's.

#include "core/Vector3.h"

class Item;

class SpellEffectStarter {
public:
    using ItemToItem = Item* (*)(int effect, int variant, Item* from, Item* to, const int parameters[4]);
    using AtItem = Item* (*)(int effect, int variant, Item* at, const int parameters[4]);
    using ItemToPoint = Item* (*)(int effect, int variant, Item* from, const Vector3& to, const int parameters[4]);
    // From an item to an item whose point is given (not taken from the item).
    using ItemToItemAt = Item* (*)(int effect, int variant, Item* from, Item* to, const Vector3& toPoint,
                                   const int parameters[4]);
    // The velocity (units a particle tick) of the live particle whose item this is; zero for none.
    using VelocityOf = Vector3 (*)(Item* particleItem);

    static Item* itemToItem(int effect, int variant, Item* from, Item* to, const int parameters[4]);
    static Item* atItem(int effect, int variant, Item* at, const int parameters[4]);
    static Item* itemToPoint(int effect, int variant, Item* from, const Vector3& to, const int parameters[4]);
    static Vector3 velocityOf(Item* particleItem);
    static Item* itemToItemAt(int effect, int variant, Item* from, Item* to, const Vector3& toPoint,
                              const int parameters[4]);
    static void setItemToItemAt(ItemToItemAt starter);
    // Null puts the factory back.
    static void set(ItemToItem itemToItem, AtItem atItem);
    static void setPointAndVelocity(ItemToPoint itemToPoint, VelocityOf velocityOf);
};
