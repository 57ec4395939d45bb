#pragma once
// Gives the conversations the game: map and fast area, staging switches (control, pointer and
// cursor, music, listener, interface bar), the scripted camera, the talk gumps, speech, the
// characters' gestures and turns, and the fight after a talk.

void installGameTalkWorld();
