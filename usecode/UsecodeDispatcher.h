#pragma once
// Sends usecode events to item types: the handler the type registered, else that of the first
// base type that registered the event, else the default table's.

#include "world/UsecodeArgs.h"

class Item;
class Type;

// Entries 0 (no-op), 3 (default use) and 6 (default damage); the others are empty.
extern const UsecodeHandler defaultUsecodeHandlers[usecodeEvent::Count];

// The handler an event on the type reaches, or null.
UsecodeHandler findUsecodeHandler(const Type* type, int event);
// Sends one event; nothing while the game mode is 0 or without a handler. type is the record of
// the item's own type.
void dispatchUsecodeEvent(const Type* type, int event, Item* item, Item* other, int arg, int value);
// The same with the item's own type.
void sendUsecodeEvent(Item* item, int event, Item* other, int arg, int value);

// Hooks usecode into the world: the type database builds the handler tables after each load, and
// the fast area's enter, leave and draw-list events and the collision world's contact events go
// through the dispatcher; the global story flags are bound.
void installUsecode();
void uninstallUsecode();
