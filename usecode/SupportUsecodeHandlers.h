#pragma once
// The usecode of moving platforms and lanterns: path platforms (2032) and floating platforms (2028) made and
// removed with the fast area, riders seated on contact, command words stored from signals; the
// contact-end handler of type 5129.

#include "world/UsecodeArgs.h"

void pathPlatformFastArea(UsecodeArgs* args);
void floatingPlatformFastArea(UsecodeArgs* args);
// A lantern entering the fast area starts floating and lights up in its type's colour; leaving, its
// light goes (its process ends by itself).
void lanternFastArea(UsecodeArgs* args);
// Contact begins: seat the other item and run trigger script 0; ends: remove it and run script 1.
void platformContact(UsecodeArgs* args);
// Stores the signal's value as the command word (property 61, item flag 0x10000).
void storeCommandWord(UsecodeArgs* args);
// Contact ends: the other item leaves this one's support; trigger script 1 runs.
void contactEndLeavesSupport(UsecodeArgs* args);
// Registers the supports' load constructors and sends path end triggers to the trigger system.
void installSupportUsecode();
