#pragma once
// Binds the avatar's combatant to the game: the setting AttackHoldDuration, the control input's
// cast lock, the magic system's spell rows and casts, the camera's targeting and item creation.

void installGameAvatarCombat();
