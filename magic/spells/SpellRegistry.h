#pragma once
// Registers every built spell class with SpellClasses by its spell number; the game calls it once
// at start-up.

void registerSpellClasses();
