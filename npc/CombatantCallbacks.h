#pragma once
// The persistent callbacks that reach a body's combatant: a walk's per-frame pursuit test (2) and
// its end (12), movement done (10) and collision (11), end of an attack (12), animation contact (13), loop (14) and end (15) markers, a spell's end (16)
// and an effect's end (30). Each finds the combatant by the item's type (the NPC index); without
// one, 10 and 11 answer nothing and the rest do nothing.

// Fills the entries; called once at start-up.
void registerCombatantCallbacks();

// The pursuit test of the path processes (entry 2): whether the walker's combatant should go on
// after its target (the target's combatant, or null); true when the walker has none.
bool combatPursuitTest(int walkerNpc, int targetNpc);
