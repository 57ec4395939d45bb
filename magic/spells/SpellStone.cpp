/*
 * Hands StoneSpell one constant kind from both constructors and again from resetKind(); the
 * throwing itself is left to that base class.
 */
#include "magic/spells/SpellStone.h"

namespace {

constexpr StoneSpell::Kind stoneKind{SpellStone::ProcType, "SpellStone", false};

} // namespace

SpellStone::SpellStone(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex)
    : StoneSpell(stoneKind, SpellNumber, caster, target, castFlags, castAnimation, endCallbackIndex)
{
}

SpellStone::SpellStone() : StoneSpell(stoneKind) {}

void SpellStone::resetKind()
{
    setKind(stoneKind);
}
