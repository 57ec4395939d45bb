#pragma once
// Binds the physics ground test to the combat system: a character that another combatant is in
// contact with finds its floor at its own top (flag 1: on a character), so its step toward that
// combatant is refused; touching the partner its walk watches for marks its physics object.
// Installed by the game: combatants stop where their reaches meet.

void installGameContactHooks();
