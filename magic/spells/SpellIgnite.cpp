/*
 * Supplies the target test and the contact step of a fire-lighting spell, leaving the rest of the
 * cast to ContactSpell; registerClass() hands canCastOn() to the spell table along with the maker.
 */
#include "magic/spells/SpellIgnite.h"

#include "magic/SpellClasses.h"
#include "magic/spells/SpellMaker.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/SpellTargets.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/UsecodeArgs.h"

namespace spellignite {

constexpr int FireVariant = 3;
constexpr std::int32_t FireBit = 64;
constexpr int noParameters[4] = {-1, -1, -1, -1};

} // namespace spellignite

SpellIgnite::SpellIgnite(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : ContactSpell(SpellNumber, ProcType, "SpellIgnite", casterItem, targetItem, flags, animation, callback)
{
}

SpellIgnite::SpellIgnite() : ContactSpell(ProcType, "SpellIgnite") {}

bool SpellIgnite::canCastOn(Item*, Item* target)
{
    // Checked first, so that the base type is not looked up for a missing or dead item.
    if (!Item::isLive(target))
        return false;
    const int base = spelltargets::baseTypeOf(target);
    return base == 576 || base == 2996 || base == 5318;
}

bool SpellIgnite::contact()
{
    // The target gets its event only if the effect started; otherwise the spell ends here and
    // false tells the caller so.
    if (!SpellEffectStarter::itemToItem(spellId, spellignite::FireVariant, caster.get(), target.get(), spellignite::noParameters)) {
        fail();
        return false;
    }
    sendUsecodeEvent(target.get(), usecodeEvent::Damage, caster.get(), 0, spellignite::FireBit);
    return true;
}

void SpellIgnite::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellIgnite>, nullptr, canCastOn);
}
