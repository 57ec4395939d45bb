#pragma once
// The world and spell special-effect factories. No effect is built yet: every request answers none
// and is counted, so callers and tests see what was asked.

#include "core/Vector3.h"

class Item;
class PoofEmitter;

struct WorldEffectRequest {
    enum Kind { AtItem, ItemToItem, BetweenPoints, SpellAtItem, AtPoint };
    int effect = 0;
    int variant = 0;
    const Item* from = nullptr;
    const Item* to = nullptr;
    float parameters[12] = {};
    Kind kind = AtItem;
    Vector3 fromPoint;
    Vector3 toPoint;
};

// The effect emitter started for the request, or null when none was. A parameter of -1.0 takes
// the effect's default.
PoofEmitter* createWorldEffectAtItem(int effect, int variant, Item* item, const float parameters[12]);
PoofEmitter* createWorldEffectItemToItem(int effect, int variant, Item* from, Item* to, const float parameters[12]);
PoofEmitter* createWorldEffectAtPoint(int effect, int variant, const Vector3& at, const float parameters[12]);
PoofEmitter* createWorldEffectBetweenPoints(int effect, int variant, const Vector3& from, const Vector3& to,
                                            const float parameters[12]);
// A spell's effect at an item, with four values.
PoofEmitter* createSpellEffectAtItem(int effect, Item* item, const float parameters[4]);

// The requests made so far, and the last one.
int worldEffectRequests();
const WorldEffectRequest& lastWorldEffectRequest();
