/*
 * Gives three kinds of fish their swimming values and their choice of next state. Each choice
 * tests first whether the target is within viewDistance and only otherwise goes on to roaming.
 */
#include "creatures/swimming/Fish.h"

#include "core/Random.h"
#include "creatures/swimming/FishControllers.h"

FishSchoolCombatant::FishSchoolCombatant(int npc) : SwimmingCombatant(npc)
{
    viewDistance = 640.0f;
}

int FishSchoolCombatant::chooseNextState()
{
    if (targetWithin(viewDistance))
        return GroundWander;
    return SwimmingCombatant::chooseNextState();
}

SmallFishCombatant::SmallFishCombatant(int npc) : SwimmingCombatant(npc)
{
    viewDistance = 640.0f;
    stateTimeMin = 2000;
    stateTimeMax = 4000;
}

int SmallFishCombatant::chooseNextState()
{
    auto* shoal = dynamic_cast<ShoalMovementController*>(controller());
    if (targetWithin(viewDistance)) {
        if (shoal)
            shoal->useFastSwim();
        return GroundWander;
    }
    if (shoal)
        shoal->useNormalSwim();
    // A breach needs a draw of 79 to 100, 22 of 101 values, and doesn't directly follow another
    // breach.
    return swimState != Breach && randomInRange(0, 100) > 78 ? Breach : Swim;
}

PredatoryFishCombatant::PredatoryFishCombatant(int npc) : SwimmingCombatant(npc)
{
    swimOptions = StrikesOnCollision;
    swimState = AttackRun;
    strikeKind = 9;
    attackAnimation = 938;
    afterBreachIdle = 945;
    hurtAnimation = 940;
    viewDistance = 640.0f;
    headingTimeMin = 500;
    headingTimeMax = 1500;
    reach_ = 1.2f * bodyRadius();
}

int PredatoryFishCombatant::chooseNextState()
{
    // A near but unseen target keeps the current state; with none near, attack runs alternate with
    // swimming.
    if (targetWithin(viewDistance))
        return canSee(target) ? AttackRun : swimState;
    return swimState == AttackRun ? Swim : AttackRun;
}
