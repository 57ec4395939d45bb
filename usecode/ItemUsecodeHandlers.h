#pragma once
// The default usecode handlers and the small registered handlers that belong to no behaviour
// family.

#include "world/UsecodeArgs.h"

// Does nothing.
void usecodeNoop(UsecodeArgs* args);
// Runs trigger script 0 of the item from its start.
void defaultUseHandler(UsecodeArgs* args);
// NPCs take the damage on their records; other items lose hit points (property 16) while they
// have more than the amount.
void defaultDamageHandler(UsecodeArgs* args);
// A skeleton's WAIST bone (type 1828) entering the fast area starts the re-forming of its skeleton.
void skeletonWaistFastArea(UsecodeArgs* args);
// Type 5682 entering the fast area while shown: world effect 43 at the item.
void glowMarkerFastArea(UsecodeArgs* args);

// The query handlers of types 752 and 1408: true (1 into answer) for their one query number, else
// false (0). Nothing sends the query event; through the dispatcher arg is the query and value
// receives the answer.
bool answerQuery752(int query, int* answer);
bool answerQuery1408(int query, int* answer);
void queryHandler752(UsecodeArgs* args);
void queryHandler1408(UsecodeArgs* args);
