/*
 * Turns the giant spider's behaviour into that of a lesser one that wanders until an enemy is in
 * attack range; apart from chooseState, the overrides run the base version first and then put
 * their own gait or death values on top.
 */
#include "creatures/GiantSpiderCombatant.h"

#include "creatures/SpiderMovementController.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"

SmallSpiderCombatant::SmallSpiderCombatant(int npc) : GiantSpiderCombatant(npc)
{
    const float word = static_cast<float>(record().sightRange);
    setRanges(0.0f, 0.0f, word, word * 0.5f);
}

void SmallSpiderCombatant::resetSpider()
{
    GiantSpiderCombatant::resetSpider();
    if (SpiderMovementController* c = spiderController())
        c->walkGait();
}

void SmallSpiderCombatant::takeClassSettings()
{
    GiantSpiderCombatant::takeClassSettings();
    if (QOMovementCon* c = controller())
        c->hideShadow();
    leavesBloodPools = 1;
    deathSplatScale = 0.3f;
    poolScale = 0.3f;
    leavesStain = 0;
    attackNumber = 24;
}

std::int32_t SmallSpiderCombatant::chooseState()
{
    // The -1 test comes first so that canSee is asked only when there is a target. A visible
    // target out of range gives Wander, not a chase.
    if (target == -1 || !canSee(target))
        return Wander;
    return has(EnemyIsInAttackRng) ? Attack : Wander;
}

void SmallSpiderCombatant::setState(std::int32_t next)
{
    GiantSpiderCombatant::setState(next);
    if (next == Wander)
        if (SpiderMovementController* c = spiderController())
            c->walkGait();
}
