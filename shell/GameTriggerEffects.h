#pragma once

// Binds the trigger effects' hooks to the game's services.
void installTriggerEffectHooks();
