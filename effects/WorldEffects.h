#pragma once
// The world special-effect factory. No world effect is built yet: every request answers none and
// is counted, so callers and tests see what was asked.

#include "core/Vector3.h"

class Item;
class PoofEmitter;

struct WorldEffectRequest {
    int effect = 0;
    int variant = 0;
    const Item* from = nullptr;
    const Item* to = nullptr;
    float parameters[12] = {};
};

// The effect emitter started for the request, or null when none was. A parameter of -1.0 takes
// the effect's default.
PoofEmitter* createWorldEffectAtItem(int effect, int variant, Item* item, const float parameters[12]);
PoofEmitter* createWorldEffectItemToItem(int effect, int variant, Item* from, Item* to, const float parameters[12]);

// The requests made so far, and the last one.
int worldEffectRequests();
const WorldEffectRequest& lastWorldEffectRequest();
