#pragma once
// The spell-effect factory: the effects of the spells (1 to 47) and the rituals (also asked for as
// 137 to 145), each a case on the effect number and variant, ending with the casting flourish of
// the element the case chose. A number or variant without a case builds nothing and answers null.

#include "effects/spell/SpellEffectContext.h"
#include "effects/spell/SpellEffectParameters.h"

#include <cstdint>

class PoofEmitter;

// Builds the effect; the block's handles are released before it answers.
PoofEmitter* createSpellEffect(int effect, int variant, SpellEffectParameters block);

// The flourish: glowing models in the caster's hands, a spray drawn in toward the caster and a
// central flash with the element's summoning sound; nothing for an element outside 1..5.
void addCastingFlourish(SpellEffectContext& context, const SpellEffectParameters& block);

// The sound category of the flourish's flash for its lifetime in ticks.
std::uint8_t flourishCategoryForTicks(int ticks);
