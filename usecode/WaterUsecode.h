#pragma once
// Water, bottles and vessels: empty bottles and water containers fill in water, under a water
// source or beside a used water point; full bottles and ingredients move a vessel along its chain
// of types (4727 empty, 5625 water, 5624 dry ingredient, 5623 both); two finishing ingredients
// mark a finished vessel with tag 1492 for the trigger scripts.

#include "world/UsecodeArgs.h"


// The vessel a vessel becomes with water (water true) or the dry ingredient; the same type when
// nothing changes.
int vesselAfter(int vessel, bool water);

// Drops (event 12): the water container 762, the empty bottle 798, the full bottle 5627, the dry
// ingredient 4781 and the finishing ingredients 539 and 540.
void dropWaterContainer(UsecodeArgs* args);
void dropEmptyBottle(UsecodeArgs* args);
void dropFullBottle(UsecodeArgs* args);
void dropDryIngredient(UsecodeArgs* args);
void dropFinishingIngredient(UsecodeArgs* args);
// Uses (event 3): the water points 4597 and 4607, the full bottle, the dry-ingredient source 881.
void useWaterPoint(UsecodeArgs* args);
void useFullBottle(UsecodeArgs* args);
void useDrySource(UsecodeArgs* args);
