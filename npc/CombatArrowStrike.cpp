/*
 * Resolves an arrow's impact: a sphere around the arrow gathers the combatants it touches, and
 * each is handled by arrow kind. Fire and Storm arrows deal a fixed amount through applyDamage();
 * other kinds go through resolveMissileHit() with the bow's type, and the arrow is then hung on
 * the body.
 */
#include "npc/CombatSystem.h"

#include "npc/ArrowProjectile.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "npc/StrikeZoneDebug.h"
#include "npc/WeaponTable.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace {

struct MagicArrowDamage {
    std::int32_t amount;
    std::uint32_t damageTypes;
};

// Indexed directly by the arrow kind, so Fire and Storm must stay valid positions in this table.
constexpr MagicArrowDamage magicArrows[] = {{0, 0}, {30, 0x42}, {45, 0xf2}};

} // namespace

// True means the sphere touched someone, even if that victim was skipped or took no damage. False
// means no weapon row, no live arrow or nobody struck.
bool CombatSystem::arrowStrike(Combatant& shooter, const ItemHandle& arrow, int bowType, int kind)
{
    WeaponRecord row;
    Item* arrowItem = arrow.get();
    if (!getWeaponRecord(bowType, row) || !Item::isLive(arrowItem))
        return false;
    Sphere sphere;
    sphere.centre = arrowItem->getElementPosition();
    sphere.radius = row.speed;
    if (StrikeZoneDebug* debug = StrikeZoneDebug::instance())
        debug->addZone(sphere);
    const std::vector<Combatant*> struck = collectStruck(sphere, &shooter);
    if (struck.empty())
        return false;
    const int arrowType = arrowItem->type();
    for (Combatant* victim : struck) {
        if (!victim || victim->npcIndex == ArrowProjectile::UnstrikableNpc)
            continue;
        if (kind == ArrowProjectile::Fire || kind == ArrowProjectile::Storm) {
            DamageInfo info;
            info.target = victim->npcIndex;
            info.amount = magicArrows[kind].amount;
            info.position = sphere.centre;
            info.damageTypes = magicArrows[kind].damageTypes;
            info.attacker = shooter.npcIndex;
            applyDamage(info);
            continue;
        }
        // The result is a body node number, not a damage amount.
        const int node = resolveMissileHit(sphere, shooter, *victim, bowType);
        // The arrow's model stays in the body for a while; a load hangs a new one of its type there.
        if (const std::uint32_t id = victim->record().attachToBodyNode(arrowItem, node, Vector3()))
            victim->addRemadeAttachment(static_cast<std::int32_t>(id), ArrowProjectile::StuckMs, arrowType, node);
    }
    return true;
}
