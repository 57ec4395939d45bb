#pragma once
// The effects of the world-effect factory, one function a family. Each builds and starts its
// effect from the block and the prepared style and answers the main particle or null.

#include "effects/world/WorldEffectFactory.h"

class PoofEmitter;

namespace worldeffects {

PoofEmitter* fire(WorldEffectParameters& b);                                      // 6
PoofEmitter* spreadFlames(WorldEffectParameters& b);                              // 7
PoofEmitter* smokeColumn(WorldEffectParameters& b);                               // 8
PoofEmitter* fireBurst(WorldEffectParameters& b);                                 // 10
PoofEmitter* ripples(WorldEffectParameters& b);                                   // 1
PoofEmitter* bubbles(WorldEffectParameters& b);                                   // 2
PoofEmitter* lightning(WorldEffectParameters& b, bool held);                      // 3, 13
PoofEmitter* glints(WorldEffectParameters& b);                                    // 5
PoofEmitter* rockets(WorldEffectParameters& b, const WorldEffectStyle& s);        // 9
PoofEmitter* styledMissile(WorldEffectParameters& b, const WorldEffectStyle& s);  // 11
PoofEmitter* flash(WorldEffectParameters& b, const WorldEffectStyle& s);          // 14
PoofEmitter* puff(WorldEffectParameters& b, const WorldEffectStyle& s);           // 15
PoofEmitter* pieces(WorldEffectParameters& b, WorldEffectStyle s);                // 30
PoofEmitter* aura(int effect, WorldEffectParameters& b, const WorldEffectStyle& s); // 21..29
PoofEmitter* headSwirl(WorldEffectParameters& b, const WorldEffectStyle& s);      // 31
PoofEmitter* creature(int effect, int variant, WorldEffectParameters& b, const WorldEffectStyle& s); // 1001..1010
PoofEmitter* overlayFlash(WorldEffectParameters& b);                              // 6001
// A particle of the item type riding on the item until the item's effects stop.
PoofEmitter* carriedParticle(int type, const ItemHandle& item, const Vector3& at);
// 4, 18, 19 and 47 (hand-offs to the spell-effect factory), 12, 16, 20 and 41 to 46.
PoofEmitter* pulsesAndHandOffs(int effect, WorldEffectParameters& b, const WorldEffectStyle& s);

} // namespace worldeffects
