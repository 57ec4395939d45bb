#pragma once
// The combat key commands: "target_lock" (lock the nearest foe, or switch the lock off),
// "get_target_lock" (lock the next foe) and "enter_combat" (draw or put away the avatar's weapon).

int targetLockCommand(const void* event);
int getTargetLockCommand(const void* event);
int enterCombatCommand(const void* event);

// Registers the three with the key map manager, keeping the categories the key map gives them.
void registerCombatCommands();
