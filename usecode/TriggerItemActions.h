#pragma once
// Trigger actions that change one item where it stands: its appearance, push, rotation at once,
// scale, colour, sounds, particle effects and the storm drawn to it.

class Item;
class TriggerSystem;
class UsecodeWorld;

// Runs the action when it is one of these; false for any other opcode.
bool runItemChangeAction(TriggerSystem& system, UsecodeWorld& world, int opcode, int op, Item* target);
