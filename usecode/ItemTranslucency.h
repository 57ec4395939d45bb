#pragma once
// An item's translucency: property 32 (0 opaque to 255 invisible) read while item flag 0x1000 is
// set.

class Item;
class UsecodeWorld;

// The level the type is drawn at when it is translucent but its property 32 is 0; 0 for none.
int defaultTypeTranslucency(int type);
// 0 when flag 0x1000 is clear; else property 32, else the type's default, else 181.
int getItemTranslucency(const UsecodeWorld& world, const Item* item);
// Property 32 = level, with flag 0x1000 set for a level that is not 0 and cleared for 0.
void writeTranslucency(UsecodeWorld& world, Item* item, int level);
// Property 32 = level and flag 0x1000 as translucent says (a level and flag saved earlier).
void restoreTranslucency(UsecodeWorld& world, Item* item, int level, bool translucent);
