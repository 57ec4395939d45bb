#pragma once
// Small questions the spell classes' target checks ask of an item.

class Item;

namespace spelltargets {

// The base type of the item's type record, or -1 for an item that is gone or a type without one.
int baseTypeOf(const Item* item);

} // namespace spelltargets
