/*
 * Borrows the global storm and the combat system while the caster pays, and returns both at the
 * end. run() notes the storm and changes it in the cast step, then pays upkeep on each later step;
 * terminate() undoes both changes before the base class ends the spell.
 */
#include "magic/spells/SpellFog.h"

#include "effects/WeatherSystem.h"
#include "magic/SpellEffectStarter.h"
#include "npc/CombatSystem.h"
#include "scene/WorldView.h"
#include "world/Item.h"

namespace spellfog {

constexpr int noWords[4] = {-1, -1, -1, -1};

} // namespace spellfog

SpellFog::SpellFog(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellFog");
}

SpellFog::SpellFog()
{
    procType = ProcType;
    setName("SpellFog");
}

void SpellFog::run()
{
    if (result == 0) {
        playCastAnimation();
        SpellEffectStarter::atItem(SpellNumber, 3, caster.get(), spellfog::noWords);
        if (combatSystem)
            combatSystem->beginFog();
        // Copied before setStormTarget() changes the storm, or terminate() would have nothing to
        // go back to.
        savedStormPosition = weatherSystem.stormPosition;
        savedStormIntensity = weatherSystem.stormIntensity;
        stormSaved = true;
        const WorldView* view = spellView();
        // Without a view the storm keeps its place and only its intensity is driven to 1.
        weatherSystem.setStormTarget(view ? view->eye() : savedStormPosition, RollSeconds, 1.0f, QuietStorm);
        result = 1;
        fireEndCallback();
    } else if (result == 1 && !payUpkeep()) {
        fail();
    }
}

void SpellFog::terminate()
{
    // Lets the closing effect, endFog() and the storm's return happen only on the first
    // termination.
    if (!ended && !hasFlag(FlagTerminated)) {
        SpellEffectStarter::atItem(SpellNumber, 7, caster.get(), spellfog::noWords);
        if (combatSystem)
            combatSystem->endFog();
        if (stormSaved)
            weatherSystem.setStormTarget(savedStormPosition, RollSeconds, savedStormIntensity, 0);
    }
    Spell::terminate();
}
