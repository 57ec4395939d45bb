#pragma once
// How the spell classes start their effects through the spell-effect factory: each start answers
// the item of the effect's main particle, or null when no effect was built. Tests put starters of
// their own in place of the factory's.

class Item;

class SpellEffectStarter {
public:
    using ItemToItem = Item* (*)(int effect, int variant, Item* from, Item* to, const int parameters[4]);
    using AtItem = Item* (*)(int effect, int variant, Item* at, const int parameters[4]);

    static Item* itemToItem(int effect, int variant, Item* from, Item* to, const int parameters[4]);
    static Item* atItem(int effect, int variant, Item* at, const int parameters[4]);
    // Null puts the factory back.
    static void set(ItemToItem itemToItem, AtItem atItem);
};
