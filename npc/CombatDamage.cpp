// CombatSystem: damage and hit resolution (direct damage, natural, weapon and missile blows).
#include "npc/CombatSystem.h"

#include <algorithm>
#include <cmath>

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/ScalarMath.h"
#include "effects/WorldEffects.h"
#include "npc/ArmourTable.h"
#include "npc/AvatarCombatant.h"
#include "npc/Combatant.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/HumanoidCombatant.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "world/GameMap.h"
#include "world/ItemCreation.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace combatdamage {

constexpr int NoDamageMap = 14;
constexpr int SelfDamagingType = 56;
// This property and the next each pack a range into one word, which propertyRoll() unpacks.
constexpr int PropertyDamageOverride = 118;
constexpr int PropertyArmourRange = 119;
constexpr int PoisonSpecial = 4;
constexpr int ManaDrainSpecial = 14;
constexpr float RadiansToDegrees = 57.2957764f;
// Weapon specials beyond poison, mana drain and the +10 against FoeClassA.
constexpr int FlameBurstSpecial = 12;
constexpr int SlowingSpecial = 15;
constexpr int SparkSpecial = 16;
constexpr int CurseSpecial = 17;
constexpr int BreakingSpecial = 18;
constexpr int SlowingSpell = 17;
constexpr int CurseSpell = 20;
constexpr int BrokenWeaponType = 4792;
constexpr int DestroySound = 18;

// The avatar's own combatant when c is it.
AvatarCombatant* asAvatar(Combatant* c)
{
    return dynamic_cast<AvatarCombatant*>(c);
}

// Damage the avatar dealt to a creature of type 56 comes back to it, from the hit point mirrored
// through the victim.
void reflectToAvatar(AvatarCombatant& avatar, const Combatant& victim, const Vector3& hitPoint, int amount)
{
    // The offset from victim to hit point is turned round: with the victim at x 100 and the hit at
    // x 130, the returned blow comes from x 70. The map's own difference is used when there is a
    // map, so that a hit across its wrapped edge keeps a short offset.
    const Vector3 at = victim.position();
    const GameMap* map = currentGameMap();
    const Vector3 offset = map ? map->wrapDelta(hitPoint, at) : hitPoint - at;
    avatar.queueSelfDamage(amount, at - offset, 0, DamageInfo::Unfelt);
}

// Set when the avatar strikes a creature of type 56 (after dispelling its own spell): the damage
// is to come back. Null otherwise.
AvatarCombatant* avatarAgainstSelfDamaging(Combatant& attacker, const Combatant& victim)
{
    AvatarCombatant* avatar = asAvatar(&attacker);
    if (!avatar)
        return nullptr;
    // Happens whatever the victim's type, and even if the blow is blocked later. Callers therefore
    // get here after their checks for protected avatars and friends.
    avatar->dispelOwnSpell();
    return victim.creatureType == SelfDamagingType ? avatar : nullptr;
}

// Parameters not given stay at -1. The array holds twelve, so the list must not be longer.
void effectAt(int effect, const Vector3& at, std::initializer_list<float> leading)
{
    float parameters[12];
    std::fill(std::begin(parameters), std::end(parameters), -1.0f);
    std::copy(leading.begin(), leading.end(), parameters);
    createWorldEffectAtPoint(effect, 0, at, parameters);
}

// The weapon breaks on the blow: it goes, and a broken one (type 4792) made at its place is
// equipped in the slot it held.
void breakWeapon(Combatant& attacker, Item* weapon)
{
    NPCRecord& npc = attacker.record();
    // Slot and place have to be read before the weapon is destroyed. With a negative slot the
    // broken weapon is still created, but not equipped.
    const int slot = npc.findEquipSlot(weapon);
    const WorldPoint at = weapon->getWorldPosition();
    if (slot >= 0)
        npc.unequipSlot(slot);
    ItemHandle(weapon).destroy();
    if (Item* broken = createItemOfType(BrokenWeaponType, at, 0).get(); broken && slot >= 0)
        npc.equipItem(slot, broken);
    if (auto* humanoid = dynamic_cast<HumanoidCombatant*>(&attacker))
        humanoid->playSwingSound(DestroySound);
}

// Specials 12 and 15 to 18 of a landed weapon blow; true when the weapon broke.
bool weaponSpecial(Combatant& attacker, Combatant& victim, Item* weapon, int special, const Vector3& centre)
{
    // Runs on blows that were not blocked, even if armour took all the damage. After a true result
    // the weapon pointer must not be used again.
    switch (special) {
    case FlameBurstSpecial:
        effectAt(15, centre, {3.0f, 7.0f});
        effectAt(30, centre, {3.0f, static_cast<float>(randomInRange(5, 7)), 20.0f, 3.0f});
        return false;
    case SlowingSpecial:
    case CurseSpecial:
        if (randomInRange(0, 4) == 0)
            CreatureSpellCaster::castSpell(attacker.bodyItem(), special == SlowingSpecial ? SlowingSpell : CurseSpell,
                                           victim.bodyItem(), 1, -1, 0);
        return false;
    case SparkSpecial:
        effectAt(14, centre, {2.0f, 3.0f});
        return false;
    case BreakingSpecial:
        breakWeapon(attacker, weapon);
        return true;
    default:
        return false;
    }
}

bool onNoDamageMap()
{
    return currentItemStore && currentItemStore->getMapNumber() == NoDamageMap;
}

// Creature type 0 stands for the avatar here and in armourRoll(); other creatures can still be
// hurt on that map.
bool protectedAvatar(const Combatant& victim)
{
    return victim.creatureType == 0 && onNoDamageMap();
}

// Returns -1 when there is no item or the property is 0 or -1, and callers then use their normal
// roll. Otherwise the low 16 bits are the lower bound and the high 16 bits the upper: 0x000A0005
// rolls from 5 to 10.
int propertyRoll(const Item* item, int property)
{
    const std::int32_t value = item ? ItemHandle(const_cast<Item*>(item)).getProperty(property) : 0;
    if (value == 0 || value == -1)
        return -1;
    const auto word = static_cast<std::uint32_t>(value);
    const int low = static_cast<int>(word & 0xffff);
    const int high = static_cast<int>(word >> 16);
    return randomInRange(low, high);
}

// Blows and missiles look at property 119 first; direct damage never does.
int armourRoll(const Combatant& victim, bool blow)
{
    // The avatar's defence comes from its armour and shield, so neither property 119 nor the
    // record's armour value counts for it.
    if (victim.creatureType == 0)
        return getArmourDefence(1) + getShieldDefence(1);
    if (blow)
        if (const int roll = propertyRoll(victim.bodyItem(), PropertyArmourRange); roll >= 0)
            return roll;
    // Armour is the upper limit of a roll, not a fixed deduction: a value of 8 may stop nothing.
    return randomInRange(0, victim.record().armour);
}

// Does not handle death itself; callers test for 0 hit points afterwards and start the death
// sequence.
void loseHitPoints(Combatant& victim, const Combatant* attacker, int amount)
{
    if (amount <= 0)
        return;
    NPCRecord& npc = victim.record();
    npc.hitPoints = subtractClamped(npc.hitPoints, amount);
    logMessage("damage: NPC %d by %d %d", victim.npcIndex, attacker ? attacker->npcIndex : -1, amount);
}

// Must run before hit points are taken, because it can change h. Poison rolls its strength from 0
// to h and leaves the blow as it is. Mana drain moves the damage: with h 9, mana 20 becomes 11 and
// h becomes 0, so no hit points are lost.
void applySpecial(CombatSystem& combat, Combatant& victim, int special, int& h)
{
    if (special == PoisonSpecial) {
        combat.poison(victim, randomInRange(0, std::max(h, 0)));
    } else if (special == ManaDrainSpecial) {
        if (h > 0)
            victim.record().mana = subtractClamped(victim.record().mana, h);
        h = 0;
    }
}

// The victim blocked: it is told, the attacker sees the blow stopped, and the victim reacts with
// kind 6 and no damage.
void blockedBlow(const Sphere& contact, Combatant& attacker, Combatant& victim, int direction, int h,
                 std::uint32_t types)
{
    // h arrives with armour taken off but without a floor, so it can be negative: 5 damage against
    // an armour roll of 8 passes -3.
    victim.onBlocked(&attacker, direction, h);
    attacker.onHitBlocked(contact, types);
    victim.onDamaged(&attacker, direction, 0, 0, 6, 1);
}

// The damage that lands: nothing on an invulnerable victim (unless it hit itself), never below 0.
int landedAmount(const Combatant& attacker, const Combatant& victim, int h)
{
    if (&attacker != &victim && victim.isInvulnerable())
        return 0;
    return std::max(h, 0);
}

// The avatar's attack bonus, then the hard hitter's tenth more.
int withAttackerBonus(Combatant& attacker, int h)
{
    if (const AvatarCombatant* avatar = asAvatar(&attacker))
        h += avatar->getAttackBonus();
    // The tenth applies to the bonus too, and the fraction is cut: 10 damage plus a bonus of 5
    // gives 16.5, which becomes 16.
    if (attacker.record().stateFlags & NPCStateFlag::HardHitter)
        h = static_cast<int>(static_cast<float>(h) * 1.1f);
    return h;
}

// The victim dies first, then the killer is told, then all other combatants. The attacker may be
// null, since direct damage can come without one.
void deathSequence(CombatSystem& combat, Combatant& victim, Combatant* attacker)
{
    victim.die();
    if (attacker)
        attacker->onKilled();
    combat.notifyAllCombatantDied(&victim);
}

} // namespace combatdamage

// Heading 0 points along +y and angles grow towards -x, so dx -1 with dy 0 gives about 90. The
// fraction of a degree is cut off.
int CombatSystem::headingDegrees(float dx, float dy)
{
    return static_cast<int>(normalizeAngle(std::atan2(-dx, dy)) * combatdamage::RadiansToDegrees);
}

// Folds a difference of two headings into -180 to 179 and sorts it into quarters: 0 around
// straight ahead, 2 for 45 to 134, 3 for -134 to -45, and 1 for the rest. The remainder keeps its
// sign and lies within 359 of zero, so one correction is enough: 350 becomes -10 and gives 0, 270
// becomes -90 and gives 3.
int CombatSystem::hitDirectionFromDegrees(int d)
{
    d %= 360;
    if (d < -180)
        d += 360;
    if (d > 179)
        d -= 360;
    if (d >= -44 && d <= 44)
        return 0;
    if (d >= 45 && d <= 134)
        return 2;
    if (d >= -134 && d <= -45)
        return 3;
    return 1;
}

// Measured against the attacker's facing: 0 means the victim lies straight ahead of the attacker.
int CombatSystem::hitDirection(const Combatant& attacker, const Combatant& victim)
{
    const Vector3 d = victim.position() - attacker.position();
    const int h1 = headingDegrees(d.x, d.y);
    const int h2 = static_cast<int>(normalizeAngle(attacker.facing()) * combatdamage::RadiansToDegrees);
    return hitDirectionFromDegrees(h1 - h2);
}

// Measured against the victim's facing, unlike hitDirection(): 0 means the line from the point to
// the victim runs the way the victim faces, so the damage came from behind it.
int CombatSystem::hitDirectionFromPoint(const Vector3& point, const Combatant& victim)
{
    const Vector3 d = victim.position() - point;
    const int h1 = headingDegrees(d.x, d.y);
    const int h2 = static_cast<int>(normalizeAngle(victim.facing()) * combatdamage::RadiansToDegrees);
    return hitDirectionFromDegrees(h1 - h2);
}

// Takes its argument by value because Scatter rewrites the position. True means the damage was
// processed, even if resistance or armour brought it to 0; false means no target, a dead or
// protected one, or a friend of the attacker.
bool CombatSystem::applyDamage(DamageInfo info)
{
    Combatant* victim = getCombatant(info.target);
    Combatant* attacker = getCombatant(info.attacker);
    if (!victim)
        return false;
    const NPCRecord& npc = victim->record();
    if (npc.hitPoints == 0 || (npc.flags & NPCFlag::Dead) || combatdamage::protectedAvatar(*victim))
        return false;
    AvatarCombatant* reflected = nullptr;
    if (attacker) {
        // NPC 0 may hurt its friends, and anyone may hurt itself; other attackers are stopped here
        // before the victim or its allies react.
        if (attacker->npcIndex != 0 && attacker != victim && attacker->isFriendOf(victim))
            return false;
        reflected = combatdamage::avatarAgainstSelfDamaging(*attacker, *victim);
        if (victim->bodyItem() && victim->bodyItem()->type() != 0)
            rallyAllies(*victim, *attacker);
        victim->onAttackedBy(attacker);
    }
    // Moves the source to a random place within 500 units of the victim on both axes. It has to
    // come before the direction is worked out, which then turns out random as well.
    if (info.flags & DamageInfo::Scatter) {
        info.position = victim->position();
        info.position.x += static_cast<float>(randomInRange(0, 1000) - 500);
        info.position.y += static_cast<float>(randomInRange(0, 1000) - 500);
    }
    const int direction = hitDirectionFromPoint(info.position, *victim);
    // The Resisted flag switches on both resistance and armour. With amount 40, multiplier 0.5 and
    // an armour roll of 6, 14 lands; without the flag all 40 do.
    const float m = (info.flags & DamageInfo::Resisted) ? victim->resistances.multiplierFor(info.damageTypes) : 1.0f;
    int d = static_cast<int>(static_cast<float>(info.amount) * m);
    const int r = combatdamage::armourRoll(*victim, false);
    if (info.flags & DamageInfo::Resisted)
        d -= r;
    d = std::max(d, 0);
    // A null attacker also differs from the victim, so invulnerability covers damage without a
    // source.
    if (attacker != victim && victim->isInvulnerable())
        d = 0;
    combatdamage::loseHitPoints(*victim, attacker, d);
    if (victim->record().hitPoints == 0) {
        combatdamage::deathSequence(*this, *victim, attacker);
    } else {
        if (attacker)
            attacker->onHitDealt(Sphere{info.position, 32.0f}, victim, d, info.damageTypes, 0, 1);
        // Unfelt damage takes hit points without the victim's reaction; the attacker is still
        // told.
        if (info.damageTypes != DamageInfo::Unfelt)
            victim->onDamaged(attacker, direction, d, 0, 0, 0);
    }
    if (reflected)
        combatdamage::reflectToAvatar(*reflected, *victim, info.position, d);
    return true;
}

// Damage runs through roll, resistance, attacker bonus, armour, block, invulnerability and
// special, in that order. Returns false when the blow is refused or blocked, and true when it
// connects, even for 0 damage.
bool CombatSystem::resolveStrikeHit(const Sphere& contact, Combatant& attacker, Combatant& victim, int strikeKind,
                                    const StrikeRow& row)
{
    if (combatdamage::protectedAvatar(victim))
        return false;
    if (attacker.npcIndex != 0 && &attacker != &victim && attacker.isFriendOf(&victim))
        return false;
    AvatarCombatant* reflected = combatdamage::avatarAgainstSelfDamaging(attacker, victim);
    int special = row.special;
    // A range in the attacker's property 118 replaces the row's damage and also skips the strength
    // formulas below, leaving the special as the row has it.
    int e = combatdamage::propertyRoll(attacker.bodyItem(), combatdamage::PropertyDamageOverride);
    if (e < 0) {
        e = randomInRange(row.minimum, row.maximum);
        const int s = attacker.record().strength;
        // Specials 1 to 3 replace the roll with a strength formula: strength 10 gives 22, 33 or
        // 44. Specials 2 and 3 are then passed on as 6 and 11.
        if (special == 1) {
            e = 2 * s + 2;
        } else if (special == 2) {
            e = 3 * s + 3;
            special = 6;
        } else if (special == 3) {
            e = 4 * s + 4;
            special = 11;
        }
    }
    const float m = victim.resistances.multiplierFor(row.damageTypes);
    int h = static_cast<int>(m * static_cast<float>(e));
    // Compared after resistance but before the bonus: with maximum 20 and multiplier 0.5, a full
    // roll gives 10 and the flag stays 0.
    const int maxFlag = h == row.maximum ? 1 : 0;
    h = combatdamage::withAttackerBonus(attacker, h);
    const int r = combatdamage::armourRoll(victim, true);
    const int direction = hitDirection(attacker, victim);
    const bool blocked = victim.canBlock(strikeKind, direction);
    const int beforeArmour = h;
    h -= r;
    if (blocked) {
        combatdamage::blockedBlow(contact, attacker, victim, direction, h, row.damageTypes);
        // A blocked blow costs no hit points, rallies no allies and sends nothing back to the
        // avatar.
        return false;
    }
    h = combatdamage::landedAmount(attacker, victim, h);
    combatdamage::applySpecial(*this, victim, special, h);
    combatdamage::loseHitPoints(victim, &attacker, h);
    if (victim.bodyItem() && victim.bodyItem()->type() != 0)
        rallyAllies(victim, attacker);
    if (victim.record().hitPoints != 0) {
        attacker.onHitDealt(contact, &victim, h, row.damageTypes, 0, 1);
        victim.onDamaged(&attacker, direction, h, maxFlag, special, 1);
    } else {
        combatdamage::deathSequence(*this, victim, &attacker);
    }
    // If nothing landed, the amount before armour comes back instead: 7 damage against an armour
    // roll of 9 does 0 to the victim and 7 to the avatar.
    if (reflected)
        combatdamage::reflectToAvatar(*reflected, victim, contact.centre, h != 0 ? h : beforeArmour);
    return true;
}

// Follows the order of resolveStrikeHit(), with damage from the weapon table, a vulnerability
// factor per weapon class and attack, and effects of the weapon itself.
bool CombatSystem::resolveWeaponHit(const Sphere& contact, Combatant& attacker, Combatant& victim, Item* weapon, int attack)
{
    if (combatdamage::protectedAvatar(victim) || !weapon)
        return false;
    if (attacker.npcIndex != 0 && &attacker != &victim && attacker.isFriendOf(&victim))
        return false;
    // Read up front because the weapon may be destroyed further down.
    const int type = weapon->type();
    WeaponRecord row;
    if (!getWeaponRecord(type, row))
        return false;
    AvatarCombatant* reflected = combatdamage::avatarAgainstSelfDamaging(attacker, victim);
    // Class 5 shares the entries of class 1.
    const int weaponClass = row.weaponClass == 5 ? 1 : row.weaponClass;
    // The vulnerability table has four attacks per class, so the bound keeps the index inside its
    // row: class 2 with attack 3 reads entry 11.
    const int boundedAttack = std::clamp(attack, 0, 3);
    const int special = getWeaponAttackEffect(type, boundedAttack);
    const std::uint32_t types = getWeaponDamageTypes(type, boundedAttack);
    int e = combatdamage::propertyRoll(attacker.bodyItem(), combatdamage::PropertyDamageOverride);
    if (e < 0)
        e = rollWeaponDamage(type);
    // Tests the raw roll, so resistance and vulnerability do not clear this flag.
    const int maxFlag = e == row.damageMax ? 1 : 0;
    // Bows and torches in hand have no vulnerability entry: neutral.
    const float f = weaponClass >= 0 && weaponClass <= 3
                        ? victim.weaponVulnerability[std::size_t(weaponClass * 4 + boundedAttack)]
                        : 1.0f;
    const float m = victim.resistances.multiplierFor(types);
    // The fraction is cut once, after both factors: a roll of 10 with 0.5 and 1.5 gives 7, and
    // then the bonus is added.
    int h = combatdamage::withAttackerBonus(attacker, static_cast<int>(m * f * static_cast<float>(e)));
    const int r = combatdamage::armourRoll(victim, true);
    const int direction = hitDirection(attacker, victim);
    const bool blocked = victim.canBlockAttack(weaponClass, boundedAttack, direction);
    const int beforeArmour = h;
    h -= r;
    if (blocked) {
        combatdamage::blockedBlow(contact, attacker, victim, direction, h, types);
        return false;
    }
    h = combatdamage::landedAmount(attacker, victim, h);
    combatdamage::applySpecial(*this, victim, special, h);
    // Added after armour and the floor at 0, so a blow that armour stopped entirely still does 10
    // to such a victim.
    if (special == 13 && (victim.record().stateFlags & NPCStateFlag::FoeClassA))
        h += 10;
    const bool broke = combatdamage::weaponSpecial(attacker, victim, weapon, special, contact.centre);
    combatdamage::loseHitPoints(victim, &attacker, h);
    if (victim.bodyItem() && victim.bodyItem()->type() != 0)
        rallyAllies(victim, attacker);
    // Sent before the death test, so the attacker hears of a killing blow too, unlike in
    // resolveStrikeHit(). The last argument is 0 when the weapon has just been destroyed.
    attacker.onHitDealt(contact, &victim, h, types, victim.bleeds, broke ? 0 : 1);
    if (victim.record().hitPoints != 0)
        victim.onDamaged(&attacker, direction, h, maxFlag, special, 1);
    else
        combatdamage::deathSequence(*this, victim, &attacker);
    if (reflected)
        combatdamage::reflectToAvatar(*reflected, victim, contact.centre, h != 0 ? h : beforeArmour);
    return true;
}

// A missile is not tested for a block and gets neither the attacker's bonus nor a weapon
// vulnerability. The result is the body node that arrowStrike() hangs the arrow on, with 0 for a
// refused hit.
int CombatSystem::resolveMissileHit(const Sphere& contact, Combatant& shooter, Combatant& victim, int missileType)
{
    if (combatdamage::protectedAvatar(victim))
        return 0;
    if (shooter.npcIndex != 0 && &shooter != &victim && shooter.isFriendOf(&victim))
        return 0;
    AvatarCombatant* reflected = combatdamage::avatarAgainstSelfDamaging(shooter, victim);
    WeaponRecord row;
    const bool hasRow = getWeaponRecord(missileType, row);
    int e = combatdamage::propertyRoll(shooter.bodyItem(), combatdamage::PropertyDamageOverride);
    if (e < 0)
        e = rollWeaponDamage(missileType);
    const int special = getWeaponAttackEffect(missileType, 0);
    const std::uint32_t types = getWeaponDamageTypes(missileType, 0);
    // Without a table row the damage is still rolled, but there is no maximum to compare with, so
    // the flag stays 0.
    const int maxFlag = hasRow && e == row.damageMax ? 1 : 0;
    const int direction = hitDirection(shooter, victim);
    const int beforeArmour = static_cast<int>(victim.resistances.multiplierFor(types) * static_cast<float>(e));
    int h = beforeArmour - combatdamage::armourRoll(victim, true);
    h = combatdamage::landedAmount(shooter, victim, h);
    combatdamage::applySpecial(*this, victim, special, h);
    combatdamage::loseHitPoints(victim, &shooter, h);
    if (victim.bodyItem() && victim.bodyItem()->type() != 0)
        rallyAllies(victim, shooter);
    if (victim.record().hitPoints != 0) {
        shooter.onHitDealt(contact, &victim, h, types, 0, 1);
        victim.onDamaged(&shooter, direction, h, maxFlag, 0, 1);
    } else {
        combatdamage::deathSequence(*this, victim, &shooter);
    }
    if (reflected)
        combatdamage::reflectToAvatar(*reflected, victim, contact.centre, h != 0 ? h : beforeArmour);
    // The two sides swap numbers, direction 2 giving node 3 and direction 3 giving node 2; ahead
    // and behind share node 1.
    return direction == 2 ? 3 : direction == 3 ? 2 : 1;
}
