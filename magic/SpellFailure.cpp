#include "magic/SpellFailure.h"

SpellFailure::SpellFailure(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation,
                           int endCallbackIndex, int refused)
    : Spell(SpellNumber, caster, target, castFlags, castAnimation, endCallbackIndex), refusedSpellId(refused)
{
    procType = 0;
    setName("SpellFailure");
}

void SpellFailure::run()
{
    fail();
}
