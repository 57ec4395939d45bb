#pragma once
// Hot and fragile items: handlers of the contact and damage events that hurt what touches them or
// break them, the fire that burns characters over time (FireDamageProcess) and the two handlers
// that only keep an event from reaching the item's parent types.

#include "world/UsecodeArgs.h"

// Type 3757, damage: cold destroys a tagged item with its contents.
void shatterOnCold(UsecodeArgs* args);
// Type 1385, damage: damage-type bits 0x80 or 0x2 destroy the item.
void breakOnDamage(UsecodeArgs* args);
// Type 1385, contact: a solid partner takes fire damage of property 16 (as a signed byte); the
// item breaks.
void burnAndBreakOnContact(UsecodeArgs* args);
// Type 1498, contact begins: a solid partner takes fire damage of 3 x property 16 (signed byte).
void burnOnContact(UsecodeArgs* args);
// Type 1492, contact begins: a solid partner takes 25 fire damage.
void scorchOnContact(UsecodeArgs* args);
void ignoreContact(UsecodeArgs* args);
void ignoreSignal(UsecodeArgs* args);
// The fire types' contact: a character burns while the contact lasts (one FireDamageProcess at a
// time); any other item takes a hit of 4 per contact event. An unlit light does not burn.
void fireContact(UsecodeArgs* args);
