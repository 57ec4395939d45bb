/*
 * Handles hits, death and saving for a body that dies for good instead of splitting. The methods
 * here call Combatant directly, passing over the ZombieCombatant versions, and share its clips,
 * flinch and state fields. Save and load must keep the same field order.
 */
#include "creatures/ZombieCombatant.h"

#include "core/Random.h"
#include "core/SaveStream.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

ZombiePartCombatant::ZombiePartCombatant(int npc) : ZombieCombatant(npc) {}

void ZombiePartCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind,
                                    int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    // A flinch never interrupts pathing. Otherwise a hit with value 0 is shrugged off only if the
    // avatar has attacked and the roll is below 50; a nonzero value flinches without a roll.
    if (!isPathing() && (value != 0 || randomInRange(0, 100) >= 50 || !attackedByAvatar))
        react();
    noteAttacker(attacker);
}

void ZombiePartCombatant::die()
{
    // No callbacks are requested, so nothing waits for the death clip to end.
    playZombieClip(clipsFor(record().creatureType).death, false, false, false);
    playCreatureSound(CreatureSound::DeathNormal);
    if (Item* body = bodyItem(); body && itemFades.fadeOut)
        itemFades.fadeOut(-1, 5000, body, 12, 1200, 100);
    const QOMovementCon* c = controller();
    const Vector3 at = c ? c->getMeshPositionRef() : position();
    spawnHitEffects(at, at, true, true, 1.0f, 1.0f, 0);
    Combatant::die();
}

bool ZombiePartCombatant::save(std::FILE* stream) const
{
    return Combatant::save(stream) && SaveStream::writeI32(saveVersion, stream) &&
           SaveStream::writeI32(attackTimer, stream) && SaveStream::writeF32(strikeDistance, stream) &&
           SaveStream::writeI32(action, stream) && SaveStream::writeI32(intent, stream);
}

bool ZombiePartCombatant::load(std::FILE* stream)
{
    if (!Combatant::load(stream))
        return false;
    std::int32_t version = 0, timer = 0, loadedAction = Free, loadedIntent = None;
    float distance = strikeDistance;
    if (!SaveStream::readI32(version, stream) || version < 1 || version > saveVersion ||
        !SaveStream::readI32(timer, stream))
        return false;
    // Version 1 ends after the timer: the strike distance then stays as it is, and action and
    // intent become Free and None. Locals hold the values until the last read succeeds.
    if (version >= 2 && !(SaveStream::readF32(distance, stream) && SaveStream::readI32(loadedAction, stream) &&
                          SaveStream::readI32(loadedIntent, stream)))
        return false;
    attackTimer = timer;
    strikeDistance = distance;
    action = loadedAction;
    intent = loadedIntent;
    sanitise();
    return true;
}
