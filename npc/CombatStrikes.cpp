// CombatSystem: blows as spheres in the world (natural strikes, weapon strikes), the combatants they
// collect and the sweep that tells whether a blow met a wall.
#include "npc/CombatSystem.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/collision/CollisionObject.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "npc/StrikeKind.h"
#include "npc/StrikeZoneDebug.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace combatstrikes {

// Never struck by a natural blow, and by a weapon blow only with the weapon of ProtectedBane.
constexpr int ProtectedNpc = 306;
constexpr int ProtectedBane = 5217;
// A combatant whose element is lower than this is taken to be this tall.
constexpr float MinimumStruckHeight = 50.0f;
constexpr int GiantCreatureType = 41;
constexpr int MaxItemDamage = 255;
constexpr int WallHitSound = 13;

bool isSoftBlocker(int type)
{
    return type == 1345 || type == 2996 || type == 5401 || type == 5402;
}

float modelScale(const Combatant& combatant)
{
    const QOMovementCon* c = combatant.controller();
    return c ? c->getScale() : 1.0f;
}

// The world point at offset along the z axis of the node of that name number on the body; false
// without an element or such a node (a name number of 0 or less is no node).
bool nodePoint(const Combatant& combatant, int nameId, float offset, Vector3& point)
{
    Item* body = combatant.bodyItem();
    Element* element = body ? body->getElement() : nullptr;
    if (!element || nameId <= 0)
        return false;
    // A body out of view is not posed each frame: its limbs are brought to the clip's pose first. A
    // blow struck at a clip's contact marker comes from the pose at the marker's time, which a long
    // frame step may have carried the clip well past.
    if (QOAnimCon* animation = element->animController;
        animation && (!animation->appliesTransforms() || animation->firingMarker()))
        animation->poseNow();
    element->updateTransforms();
    const ElementInstance* node = element->findNode(nameId, nullptr, 0);
    if (!node)
        return false;
    point = node->worldTransform * Vector3(0.0f, 0.0f, offset);
    return true;
}

void keepZone(const Sphere& sphere)
{
    if (StrikeZoneDebug* debug = StrikeZoneDebug::instance())
        debug->addZone(sphere);
}

// Damage to the items in the sphere; the amount is drawn even when no one damages items, so the
// random draws keep their order.
void damageItems(const Sphere& sphere, int minimum, int maximum, std::uint32_t types, const Combatant& attacker)
{
    const int amount = std::min(randomInRange(minimum, maximum), MaxItemDamage);
    if (CombatSystem::itemAreaDamage)
        CombatSystem::itemAreaDamage(static_cast<int>(sphere.radius), amount, sphere.centre, types, attacker.bodyItem());
}

void playWallSound(Combatant& attacker, Item* weapon)
{
    if (CombatSystem::weaponSound) {
        CombatSystem::weaponSound(attacker, weapon, WallHitSound);
        return;
    }
    if (Item* body = attacker.bodyItem(); body && weapon)
        body->playSoundForType("Weapon - Hit Generic", weapon->type(), 0);
}

} // namespace combatstrikes

void CombatSystem::collectStruck(Combatant& attacker, const Sphere& sphere, std::vector<Combatant*>& struck) const
{
    const Vector3& c = sphere.centre;
    const float r = sphere.radius;
    for (Combatant* other = activeHead_; other; other = other->nextActive) {
        if (other == &attacker)
            continue;
        const NPCRecord& npc = other->record();
        if ((npc.flags & NPCFlag::Dead) || npc.isScriptHeld() || attacker.struckThisSwing.contains(other->npcIndex))
            continue;
        Item* body = other->bodyItem();
        const Element* element = body ? body->getElement() : nullptr;
        if (!element)
            continue;
        const Vector3& p = element->getPosition();
        const float top = p.z + std::max(element->cylinderHeight, combatstrikes::MinimumStruckHeight);
        if (c.z - r > top || c.z + r < p.z)
            continue;
        const float dx = p.x - c.x, dy = p.y - c.y;
        if (std::sqrt(dx * dx + dy * dy) - other->reach() > r)
            continue;
        attacker.struckThisSwing.add(other->npcIndex);
        struck.push_back(other);
    }
}

bool CombatSystem::naturalStrikeSphere(const Combatant& attacker, int kind, Sphere& sphere) const
{
    const StrikeRow* row = getStrikeKind(kind);
    if (!row || !combatstrikes::nodePoint(attacker, getStrikeNodeId(kind), row->offset, sphere.centre))
        return false;
    sphere.radius = combatstrikes::modelScale(attacker) * row->radiusFactor;
    return true;
}

bool CombatSystem::strike(Combatant& attacker, int kind)
{
    Sphere sphere;
    if (!naturalStrikeSphere(attacker, kind, sphere))
        return false;
    const StrikeRow& row = *getStrikeKind(kind);
    combatstrikes::keepZone(sphere);
    combatstrikes::damageItems(sphere, row.minimum, row.maximum, row.damageTypes, attacker);
    std::vector<Combatant*> struck;
    collectStruck(attacker, sphere, struck);
    if (struck.empty())
        return false;
    for (Combatant* victim : struck)
        if (victim->npcIndex != combatstrikes::ProtectedNpc)
            resolveStrikeHit(sphere, attacker, *victim, kind, row);
    return true;
}

bool CombatSystem::strikeReaches(Combatant& attacker, int kind)
{
    Sphere sphere;
    if (!naturalStrikeSphere(attacker, kind, sphere))
        return false;
    std::vector<Combatant*> struck;
    collectStruck(attacker, sphere, struck);
    return !struck.empty();
}

bool CombatSystem::weaponStrike(Combatant& attacker, Item* weapon, int attack)
{
    WeaponRecord row;
    WeaponClassInfo info{};
    if (!Item::isLive(weapon) || !getWeaponRecord(weapon->type(), row) || !getWeaponClassInfo(row.weaponClass, info) ||
        info.handSlot < 0)
        return false;
    Sphere sphere;
    if (!combatstrikes::nodePoint(attacker, getHardPointNode(info.handSlot), row.reach, sphere.centre))
        return false;
    sphere.radius = combatstrikes::modelScale(attacker) * row.speed;
    if (attacker.creatureType == combatstrikes::GiantCreatureType)
        sphere.radius *= 2.0f;
    combatstrikes::keepZone(sphere);
    bool wall = false;
    const bool blocked = sweepStrikePath(attacker, sphere, wall);
    combatstrikes::damageItems(sphere, row.damageMin, row.damageMax, getWeaponDamageTypes(weapon->type(), attack), attacker);
    std::vector<Combatant*> struck;
    collectStruck(attacker, sphere, struck);
    for (Combatant* victim : struck) {
        // A weapon that broke on the previous victim has been replaced in the hand.
        Item* hand = attacker.record().getEquipped(info.handSlot);
        if (victim->npcIndex == combatstrikes::ProtectedNpc && !(hand && hand->type() == combatstrikes::ProtectedBane))
            continue;
        resolveWeaponHit(sphere, attacker, *victim, hand, attack);
    }
    if (!struck.empty())
        return true;
    if (blocked && wall && attacker.creatureType == 0)
        combatstrikes::playWallSound(attacker, weapon);
    return false;
}

bool CombatSystem::sweepStrikePath(Combatant& attacker, const Sphere& sphere, bool& wall) const
{
    wall = false;
    Item* body = attacker.bodyItem();
    Element* element = body ? body->getElement() : nullptr;
    const CollisionObject* own = CollisionObject::ofModel(element);
    if (!own)
        return false;
    const Vector3 from = element->getPosition();
    const Vector3 to = sphere.centre;
    float nearest = 1.0f;
    Item* blocker = nullptr;
    for (CollisionObject* other : own->objectsWithin((to - from).length() + sphere.radius)) {
        Vector3 hit;
        const float t = other->intersectSegment(hit, from, to, sphere.radius, 0);
        if (t >= nearest)
            continue;
        nearest = t;
        blocker = other->hitItem.get();
        if (!blocker)
            blocker = other->root->item;
    }
    if (nearest >= 1.0f)
        return false;
    wall = Item::isLive(blocker) && !combatstrikes::isSoftBlocker(blocker->type());
    return true;
}
