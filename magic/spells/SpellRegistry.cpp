/*
 * Fills the SpellClasses table, which maps a spell number to the functions that make its process.
 * Classes with nothing special to say go through the local template, which supplies a casting
 * maker and a blank maker; the others call their own static registerClass(), where they choose
 * what to hand over. Nothing is constructed here: the makers run later, when the table is asked
 * for a spell. A new spell class needs its include and one line in registerSpellClasses() to be
 * reached through this list.
 */
#include "magic/spells/SpellRegistry.h"

#include "magic/SpellClasses.h"
#include "magic/spells/SpellArmageddon.h"
#include "magic/spells/SpellBigStone.h"
#include "magic/spells/SpellCharm.h"
#include "magic/spells/SpellDay.h"
#include "magic/spells/SpellDeath.h"
#include "magic/spells/SpellEtherealSight.h"
#include "magic/spells/SpellCreateReagents.h"
#include "magic/spells/SpellCrystalBarrier.h"
#include "magic/spells/SpellCure.h"
#include "magic/spells/SpellDouse.h"
#include "magic/spells/SpellFireball.h"
#include "magic/spells/SpellFlameThrower.h"
#include "magic/spells/SpellFreeze.h"
#include "magic/spells/SpellFullHeal.h"
#include "magic/spells/SpellFog.h"
#include "magic/spells/SpellGust.h"
#include "magic/spells/SpellIgnite.h"
#include "magic/spells/SpellInfernalArmor.h"
#include "magic/spells/SpellInvis.h"
#include "magic/spells/SpellLevitate.h"
#include "magic/spells/SpellLight.h"
#include "magic/spells/SpellLightHeal.h"
#include "magic/spells/SpellLightningBolt.h"
#include "magic/spells/SpellManaBreath.h"
#include "magic/spells/SpellMeteorite.h"
#include "magic/spells/SpellRingOfFire.h"
#include "magic/spells/SpellStone.h"
#include "magic/spells/SpellSummonUndead.h"
#include "magic/spells/SpellTelekinesis.h"
#include "magic/spells/SpellWizardEye.h"
#include "magic/spells/SpellTimeStop.h"
#include "magic/spells/SpellTeleport.h"
#include "magic/spells/SpellSummonDeamon.h"
#include "magic/spells/SpellFrostStorm.h"
#include "magic/spells/SpellEarthquake.h"
#include "magic/spells/SpellLightningStorm.h"
#include "magic/spells/SpellInferno.h"
#include "magic/spells/SpellAcidRain.h"

namespace {

// T must offer a public SpellNumber, the five-argument casting constructor and a default
// constructor, or the instantiation fails to compile. No cast check is passed, so a class that has
// to refuse some targets needs a registerClass() of its own. For example,
// registerClass<SpellRingOfFire>() sets both makers under number 27.
template <typename T>
void registerClass()
{
    SpellClasses::set(
        T::SpellNumber,
        [](Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex) -> Spell* {
            return new T(caster, target, castFlags, castAnimation, endCallbackIndex);
        },
        []() -> Spell* { return new T; });
}

} // namespace

void registerSpellClasses()
{
    registerClass<SpellStone>();
    registerClass<SpellGust>();
    registerClass<SpellBigStone>();
    registerClass<SpellTelekinesis>();
    registerClass<SpellLightHeal>();
    registerClass<SpellLightningBolt>();
    registerClass<SpellCure>();
    registerClass<SpellFireball>();
    registerClass<SpellFog>();
    registerClass<SpellFullHeal>();
    registerClass<SpellRingOfFire>();
    // From here on each class registers itself, and what it passes can differ: SpellMeteorite adds
    // canCastOn as its check, while SpellSummonUndead and SpellSummonDeamon pass one that accepts
    // every target.
    SpellIgnite::registerClass();
    SpellDouse::registerClass();
    SpellCreateReagents::registerClass();
    SpellLight::registerClass();
    SpellCrystalBarrier::registerClass();
    SpellInfernalArmor::registerClass();
    SpellMeteorite::registerClass();
    SpellWizardEye::registerClass();
    SpellArmageddon::registerClass();
    SpellCharm::registerClass();
    SpellEtherealSight::registerClass();
    SpellDay::registerClass();
    SpellFreeze::registerClass();
    SpellSummonUndead::registerClass();
    SpellLevitate::registerClass();
    SpellDeath::registerClass();
    SpellInvis::registerClass();
    SpellManaBreath::registerClass();
    SpellFlameThrower::registerClass();
    SpellTimeStop::registerClass();
    SpellTeleport::registerClass();
    SpellSummonDeamon::registerClass();
    SpellFrostStorm::registerClass();
    SpellEarthquake::registerClass();
    SpellLightningStorm::registerClass();
    SpellInferno::registerClass();
    SpellAcidRain::registerClass();
}
