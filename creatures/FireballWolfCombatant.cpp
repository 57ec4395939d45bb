/*
 * Drives a wolf that casts fireballs from afar and bites when its target is close. Each attack
 * either bites or, when a collected target exists, starts a cast; attackRange then decides how
 * near the wolf goes before the next one. A cast takes over the animation and clears animationDone
 * until onCastDone sets it again. The howl clip starts a short glow, which the combat and idle
 * steps end by the clock. On death it leaves ash and an ember.
 */
#include "creatures/WolfCombatant.h"

#include "core/Quaternion.h"
#include "core/Random.h"
#include "creatures/BeastSupport.h"
#include "creatures/RoamingCombatant.h"
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;
// 20 degrees, about 0.349 radians.
constexpr float BiteFacing = 20.0f * Pi / 180.0f;
constexpr float BiteDistance = 15.0f;
constexpr std::int32_t FarRange = 768;
constexpr int GlowEffect = 1001;
constexpr int CastDoneCallback = 16;
constexpr int AshType = 4290;
constexpr int EmberType = 3757;

} // namespace

FireballWolfCombatant::FireballWolfCombatant(int npc) : WolfCombatant(npc) {}

void FireballWolfCombatant::refreshSpellNumber()
{
    spellNumberSPELL = RoamingCombatant::nodeId("SPELL");
}

void FireballWolfCombatant::resetCombatState()
{
    // The base reset runs first, so the values below replace the plain wolf's. The zeroed splat,
    // pool and stain fields leave the remains to leaveRemains.
    WolfCombatant::resetCombatState();
    NPCRecord& npc = record();
    npc.maxMana = npc.baseMaxMana = 1000;
    if (QOMovementCon* c = controller())
        c->setWalkingTurnTolerance(0.0f);
    attackRange = FarRange;
    glowEffect = 0;
    glowEndTime = 0;
    attackAnimation = CastAnimation;
    deathSplatCount = 0;
    leavesPools = 0;
    leavesStain = 0;
    corpseFadeTime = 3000;
    castOnce = 0;
    refreshSpellNumber();
}

void FireballWolfCombatant::stopGlow()
{
    Poof::stopEffect(glowEffect, false);
    glowEndTime = 0;
}

bool FireballWolfCombatant::combatStep(std::uint32_t frameStep)
{
    // The signed difference keeps the test right when the tick count wraps: with an end of
    // 0xFFFFFFF0 and a time of 5 it is 21, so the glow is over. Zero means that no end is pending.
    if (glowEndTime != 0 && static_cast<std::int32_t>(beast::now() - glowEndTime) > 0)
        stopGlow();
    return WolfCombatant::combatStep(frameStep);
}

void FireballWolfCombatant::updateIdle()
{
    if (static_cast<std::int32_t>(beast::now() - glowEndTime) > 0)
        stopGlow();
    WolfCombatant::updateIdle();
}

// Waits until the wolf has stopped moving and turning and faces its target within BiteFacing. An
// edge distance under 15 then leads to a bite; otherwise a fireball is cast, unless castOnce is
// already set.
void FireballWolfCombatant::attack()
{
    Combatant::attack();
    if (target == -1) {
        clearTargets();
        return;
    }
    const QOMovementCon* c = controller();
    if (c && (c->state() & (QOMovementCon::Moving | QOMovementCon::Turning)))
        return;
    if (!faceTarget(BiteFacing))
        return;
    if (edgeDistance() < BiteDistance) {
        bite();
        attackRange = FarRange;
        return;
    }
    Item* preyBody = firstCollectedTarget();
    if (preyBody && castOnce == 0) {
        if (QOMovementCon* con = controller())
            con->beginAnimationOverride();
        NPCRecord& npc = record();
        // Mana is refilled before each cast, so earlier casts can't use it up.
        npc.mana = npc.maxMana;
        // The packed argument carries the spell node in its upper 16 bits and 4 in the lower: node
        // 3 gives 3 * 65536 + 4 = 196612.
        const CreatureCast cast = CreatureSpellCaster::castSpell(bodyItem(), FireballSpell, preyBody,
                                       static_cast<std::uint32_t>(spellNumberSPELL) * 65536u + 4u, CastAnimation,
                                       CastDoneCallback);
        // A refused cast never reports its end.
        if (cast.spell)
            animationDone = 0;
        // A body with CastOnceFlag casts no more until resetCombatState clears castOnce; others
        // wait 4000 before going on.
        const Item* self = bodyItem();
        if (self && (self->flags() & CastOnceFlag))
            castOnce = 1;
        else
            waitFor(4000);
    }
    // Chance picks between staying at 768 and closing to 15, where the next attack can become a
    // bite.
    attackRange = beast::chance(2) ? FarRange : static_cast<std::int32_t>(BiteDistance);
}

void FireballWolfCombatant::onCastDone(int /*status*/, int /*value*/)
{
    animationDone = 1;
    if (QOMovementCon* c = controller())
        c->endAnimationOverride();
}

void FireballWolfCombatant::onAnimContact(int animation, int marker)
{
    if (animation == CastAnimation) {
        if (combatSystem)
            combatSystem->strike(*this, 22);
    } else if (animation == HowlAnimation && marker == 1) {
        playCreatureSound(CreatureSound::Notice);
    } else if (animation == HowlAnimation && marker == 2) {
        // The effect takes twelve values; all but the spell number in slot 1 are passed as -1.
        float values[12];
        values[0] = -1.0f;
        values[1] = static_cast<float>(spellNumberSPELL);
        for (int i = 2; i < 12; ++i)
            values[i] = -1.0f;
        // A second howl stops the glow still recorded, because glowEffect holds one id and the new
        // one overwrites it.
        if (glowEffect != 0)
            Poof::stopEffect(glowEffect, false);
        PoofEmitter* glow = bodyItem() ? createWorldEffectAtItem(GlowEffect, 0, bodyItem(), values) : nullptr;
        glowEffect = glow ? glow->getEffectId() : 0;
        glowEndTime = beast::now() + static_cast<std::uint32_t>(randomInRange(50, 100));
    }
}

void FireballWolfCombatant::die()
{
    WolfCombatant::die();
    leaveRemains();
}

void FireballWolfCombatant::leaveRemains()
{
    // Ash and ember share one random heading. The ash is set 10 to 20 units lower than the ember,
    // and each item is checked before fading in, as is the fade hook.
    const QOMovementCon* c = controller();
    const Vector3 at = c ? c->getPositionRef() : position();
    const float heading = static_cast<float>(randomBelow(360)) * Pi / 180.0f;
    const Quaternion turned = Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), heading);
    const float drop = static_cast<float>(randomInRange(10, 20));
    ItemHandle ash = createItemAt(AshType, WorldPoint(at - Vector3(0.0f, 0.0f, drop)), turned, Item::flagTransient);
    if (ash.get() && itemFades.fadeIn)
        itemFades.fadeIn(ash.get(), 2000);
    ItemHandle ember = createItemAt(EmberType, WorldPoint(at), turned, Item::flagTransient);
    if (ember.get() && itemFades.fadeIn)
        itemFades.fadeIn(ember.get(), 3000);
}
