#pragma once
// The entry points of the two effect factories, which every subsystem may call: a world effect or a
// spell effect by number, at an item, at a point or between them, with the main particle returned
// (or null). The particle system owns what they start; a caller keeps the emitter only to stop the
// effect, read its item or effect id, or set its end callback.
//
// Parameter words a caller does not give are -1.0 (world) or -1 (spell). Every request is also
// recorded (the count and the last one) so that tests can see what was asked, and each world effect
// built logs "world effect <number> variant <variant>: <n> particles" with the particles it started, each
// spell effect "spell effect <number> variant <variant>: <n> particles".

#include "core/Vector3.h"

class Item;
class PoofEmitter;

struct WorldEffectRequest {
    enum Kind { AtItem, ItemToItem, BetweenPoints, SpellAtItem, AtPoint, ItemToPoint, PointToItem, SpellItemToItem,
                SpellAtPoint, SpellItemToPoint, SpellPointToItem, SpellBetweenPoints, CarriedParticle };
    int effect = 0;
    int variant = 0;
    const Item* from = nullptr;
    const Item* to = nullptr;
    float parameters[12] = {};
    Kind kind = AtItem;
    Vector3 fromPoint;
    Vector3 toPoint;
    // The particles the particle system held as active after the effect was started.
    int activeAfter = 0;
};

PoofEmitter* createWorldEffectAtItem(int effect, int variant, Item* item, const float parameters[12]);
PoofEmitter* createWorldEffectItemToItem(int effect, int variant, Item* from, Item* to, const float parameters[12]);
PoofEmitter* createWorldEffectAtPoint(int effect, int variant, const Vector3& at, const float parameters[12]);
PoofEmitter* createWorldEffectBetweenPoints(int effect, int variant, const Vector3& from, const Vector3& to,
                                            const float parameters[12]);
PoofEmitter* createWorldEffectItemToPoint(int effect, int variant, Item* from, const Vector3& to,
                                          const float parameters[12]);
PoofEmitter* createWorldEffectPointToItem(int effect, int variant, const Vector3& from, Item* to,
                                          const float parameters[12]);

// A particle of the item type (a glow) that rides on the item until the item's particle effects
// stop; recorded as a CarriedParticle request with the type as its effect.
PoofEmitter* startCarriedParticle(int type, Item* item);

PoofEmitter* createSpellEffectAtItem(int effect, int variant, Item* item, const int parameters[4]);
PoofEmitter* createSpellEffectAtPoint(int effect, int variant, const Vector3& at, const int parameters[4]);
PoofEmitter* createSpellEffectItemToPoint(int effect, int variant, Item* item, const Vector3& to,
                                          const int parameters[4]);
PoofEmitter* createSpellEffectPointToItem(int effect, int variant, const Vector3& from, Item* item,
                                          const int parameters[4]);
PoofEmitter* createSpellEffectItemToItem(int effect, int variant, Item* item, Item* item2, const int parameters[4]);
PoofEmitter* createSpellEffectBetweenPoints(int effect, int variant, const Vector3& a, const Vector3& b,
                                            const int parameters[4]);

// The requests made so far, and the last one.
int worldEffectRequests();
const WorldEffectRequest& lastWorldEffectRequest();
