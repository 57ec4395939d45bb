#pragma once
// Binds NPC activities, schedules and highways to the game: the frame step and clock, the camera
// and cinematic states, found-path walks and timed turns, head turning, talk events, item use,
// trigger scripts, motion sounds, the combat hold's combatant and the loiter sounds; and installs
// their frame callbacks (entries 5, 20 and 21).

void installGameActivityWorld();
