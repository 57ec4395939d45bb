#pragma once
// Binds the dungeon mechanisms to the game: camera points start a scripted camera on the game's
// view, skygates change the map to their destination, effect pads stop particle effects.

void installMechanismHooks();
