#pragma once
// Binds the avatar's combatant to the game: the setting AttackHoldDuration, the persistent
// callbacks of its pending actions, the control input's cast lock, the magic system's spell rows
// and casts, the camera's targeting and item creation.

#include <cstdint>

#include "npc/AvatarCombatant.h"

void installGameAvatarCombat();

// The function a pending action of the persistent callback index runs; null for an index whose
// entry has no animation function.
AvatarPendingCallback resolvePendingCallback(std::int32_t index);
