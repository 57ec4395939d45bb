/*
 * Supplies StoneSpell with the big stone's kind and unpacks the effect parameter from the cast
 * flags; the throw itself is left to the base.
 */
#include "magic/spells/SpellBigStone.h"

namespace {

constexpr StoneSpell::Kind bigStoneKind{SpellBigStone::ProcType, "SpellBigStone", true};

} // namespace

SpellBigStone::SpellBigStone(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation,
                             int endCallbackIndex)
    : StoneSpell(bigStoneKind, SpellNumber, caster, target, castFlags, castAnimation, endCallbackIndex)
{
    // 0x50003 gives 5, while 0xFFFF gives -1 for no parameter.
    spellParam = castFlags >= 0x10000 ? static_cast<int>(castFlags >> 16) : -1;
}

SpellBigStone::SpellBigStone() : StoneSpell(bigStoneKind) {}

void SpellBigStone::resetKind()
{
    setKind(bigStoneKind);
}
