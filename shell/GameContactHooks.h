#pragma once
// Binds the physics ground test to the combat system: a character that another combatant is in
// contact with finds its floor at its own top (flag 1: on a character), so its step toward that
// combatant is refused; touching the partner its walk watches for marks its physics object.
// The game does not install it yet: with it, combatants stop at the sum of their reaches, where
// the sample wolves' bites fall short of the player character and a pack's members block each
// other's paths.

void installGameContactHooks();
