/*
 * Starts the cure effect on the first run and lifts poison and charm on a later one, once stage is
 * 3. Stage 3 is the default; only a cast clip that really plays lowers it to 2, and then a contact
 * or end event must raise it again. The end callback fires at that event, or in the first run when
 * a normal cast has no clip.
 */
#include "magic/spells/SpellCure.h"

#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "npc/CombatSystem.h"
#include "world/Item.h"

namespace spellcure {

constexpr int noWords[4] = {-1, -1, -1, -1};

} // namespace spellcure

SpellCure::SpellCure(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellCure");
}

SpellCure::SpellCure()
{
    procType = ProcType;
    setName("SpellCure");
}

void SpellCure::run()
{
    if (result == 0) {
        result = 1;
        stage = 3;
        // Only the clip's events move a cast on: without a clip it cures at once.
        if (!(castFlags & InstantCast) && playCastAnimation())
            stage = 2;
        else if (!(castFlags & InstantCast))
            fireEndCallback();
        SpellEffectStarter::atItem(SpellNumber, 2, caster.get(), spellcure::noWords);
    } else if (stage == 3) {
        Item* c = caster.get();
        if (combatSystem && Item::isLive(c)) {
            if (Combatant* combatant = combatSystem->getCombatant(c->type()))
                combatSystem->curePoison(*combatant);
            combatSystem->restoreAllegiance(c);
        }
        // Reached even when the caster is gone, so the spell then ends without curing.
        fail();
    }
}

void SpellCure::onCastContact(int animationId, int)
{
    // Contact and end can both arrive for one clip; the stage test lets the callback fire only for
    // the first.
    if (animationId != castAnimation || stage == 3)
        return;
    fireEndCallback();
    stage = 3;
}

void SpellCure::onCastAnimationEnd(int animationId)
{
    if (stage == 2)
        onCastContact(animationId, -1);
}

int SpellCure::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellCure::load(std::FILE* file)
{
    return plainspellrecord::load(*this, file);
}
