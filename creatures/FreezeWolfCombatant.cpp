/*
 * Adds a long-range spell to the wolf's bite: attack() turns toward the prey, bites it when close,
 * and otherwise casts once the cooldown has run out. combatStep() counts the cooldown down and
 * sets spellReady, which attack() reads, and each cast starts the cooldown again. attackRange
 * drops to 20 when an attack gets past the bite test, and a bite puts it back to 768.
 */
#include "creatures/WolfCombatant.h"

#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/BeastSupport.h"
#include "creatures/RoamingCombatant.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float SpellFacing = 10.0f * Pi / 180.0f;
constexpr float BiteDistance = 20.0f;
constexpr std::int32_t FarRange = 768;
constexpr int CastAnimation = 781;
constexpr int CastDoneCallback = 16;
constexpr int TranslucencyProperty = 32;

} // namespace

FreezeWolfCombatant::FreezeWolfCombatant(int npc) : WolfCombatant(npc) {}

void FreezeWolfCombatant::resetCombatState()
{
    WolfCombatant::resetCombatState();
    NPCRecord& npc = record();
    npc.maxMana = npc.baseMaxMana = 1000;
    attackRange = FarRange;
    // With no cooldown left and spellReady set, the first cast needs no wait.
    cooldownLeft = 0;
    cooldownStart = beast::now();
    spellReady = 1;
    attackAnimation = 956;
    attackNumber = 23;
    leavesBloodPools = 0;
    leavesPools = 1;
    poolType = 1314;
    poolCount = static_cast<std::int16_t>(randomInRange(3, 5));
    poolScale = 1.0f;
    leavesStain = 0;
    hidePools = 1;
    if (Item* body = bodyItem())
        body->setProperty(TranslucencyProperty, 100);
}

bool FreezeWolfCombatant::combatStep(std::uint32_t frameStep)
{
    WolfCombatant::combatStep(frameStep);
    // Elapsed time comes off at each step and cooldownStart moves up to now, so no interval is
    // counted twice: 5000 left with 40 ms passed leaves 4960. A remainder below 1 makes the spell
    // ready.
    if (cooldownLeft != 0) {
        const std::uint32_t now = beast::now();
        cooldownLeft -= static_cast<std::int32_t>(now - cooldownStart);
        cooldownStart = now;
    }
    spellReady = cooldownLeft < 1;
    return false;
}

void FreezeWolfCombatant::attack()
{
    Combatant::attack();
    if (target == -1) {
        clearTargets();
        return;
    }
    QOMovementCon* c = controller();
    if (c && (c->state() & QOMovementCon::Moving))
        return;
    if (!isFacing(target, SpellFacing)) {
        turnToward(target);
        return;
    }
    if (edgeDistance() < BiteDistance) {
        bite();
        attackRange = FarRange;
        waitFor(1500);
        return;
    }
    if (spellReady) {
        if (Item* preyBody = firstCollectedTarget()) {
            if (c)
                c->beginAnimationOverride();
            NPCRecord& npc = record();
            // The refill before each cast keeps mana from limiting the spell; the cooldown does
            // that.
            npc.mana = npc.maxMana;
            Item* aim = preyBody;
            // On this outcome the spell aims at a marker made where the prey stands now. If no
            // marker can be made, the prey stays the aim.
            if (!beast::chance(2)) {
                ItemHandle marker =
                    createItemOfType(MarkerType, WorldPoint(RoamingCombatant::itemPosition(*preyBody)), 0);
                if (marker.get())
                    aim = marker.get();
            }
            const CreatureCast cast = CreatureSpellCaster::castSpell(bodyItem(), FreezeSpell, aim, 0, CastAnimation, CastDoneCallback);
            playCreatureSound(CreatureSound::Threaten);
            waitFor(5000);
            // Only a cast that yielded a spell clears the flag, because onCastDone() is what sets
            // it again.
            if (cast.spell)
                animationDone = 0;
            cooldownLeft = CooldownMs;
            cooldownStart = beast::now();
        }
    }
    attackRange = static_cast<std::int32_t>(BiteDistance);
}

void FreezeWolfCombatant::onCastDone(int /*status*/, int /*value*/)
{
    animationDone = 1;
    if (QOMovementCon* c = controller())
        c->endAnimationOverride();
}

bool FreezeWolfCombatant::save(std::FILE* stream) const
{
    return SaveStream::writeI32(saveVersion, stream) && SaveStream::writeI32(cooldownLeft, stream) &&
           WolfCombatant::save(stream);
}

bool FreezeWolfCombatant::load(std::FILE* stream)
{
    // Both values go into locals first, in the order save() wrote them, so a refused record leaves
    // the cooldown as it was. The time left is then counted from the present tick.
    std::int32_t version = 0, cooldown = 0;
    if (!SaveStream::readI32(version, stream) || version < 1 || version > saveVersion ||
        !SaveStream::readI32(cooldown, stream) || !WolfCombatant::load(stream))
        return false;
    cooldownLeft = cooldown;
    if (cooldownLeft != 0)
        cooldownStart = beast::now();
    return true;
}
