#pragma once
// The usecode of the steerable vehicle (types 185 and 208): made and removed with the fast area,
// characters seated on contact, boarded and left on use; and the services the vehicle asks of the
// usecode world (seats and muzzle on its model, the seat walk, nearest markers, the missile, the
// music, story flags, NPC 9 and the player's controls).

#include "world/UsecodeArgs.h"

class NewItemMover;

void vehicleFastArea(UsecodeArgs* args);
// Only characters: contact begins seats them, contact ends lets them off (not NPC 9 while the
// vehicle places itself).
void vehicleContact(UsecodeArgs* args);
// The user boards or leaves.
void vehicleUse(UsecodeArgs* args);
// Registers the vehicle's load constructor, its hooks and the missile's mover callbacks (3 and 4).
void installVehicleUsecode();

// Sends the vehicle's missile on its mover: time 4000 and a rate 0.025 above its speed, so that its
// step keeps it flying past the target (while the rate lasts), the trail, the hit test and the end
// credited to the shooter's type.
void launchVehicleMissile(NewItemMover& mover, int credit, int trail);
