#pragma once
// Binds the avatar's movement controller to the game: its breath in NPC record 0 and the breath
// display of the heads-up bar, poison through its combatant, the water-breathing spell, its
// armour's defence, the Caps Lock and Shift keys and a script's hold on it; and the armour sets'
// bonuses outside the combatant (the bar's armour element, immunity to poison ground).

void installGameAvatarMoveHooks();
