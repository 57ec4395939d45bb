#pragma once
// Gives the conversations the game: map and fast area, staging switches, the scripted camera, the
// talk gumps, speech and the fight after a talk.

void installGameTalkWorld();
