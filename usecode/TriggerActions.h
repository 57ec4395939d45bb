#pragma once
// The actions of trigger scripts: every command the interpreter does not execute itself is
// applied to each of its targets here.

class Item;
class TriggerSystem;

// The script flag bits of actions 6, 7, 8, 41 and 59 as item flag bits.
unsigned itemFlagsOfScriptBits(unsigned scriptBits);

// Applies one action to one target; the running script's registers are the trigger system's.
void runEggAction(TriggerSystem& system, int opcode, int operand, Item* target);

// After action 29 ran on every target: the trigger item turns toward the nearest target found, by
// operand bits 0-8 degrees more, over operand bits 11-15 half seconds.
void turnTowardNearest(TriggerSystem& system, int operand);
