/*
 * Turns a creature type number into a class name and into a new combatant. The two paths are
 * independent: the name comes from a fixed table, while the object comes from the installed maker,
 * which never consults that table. A change to a type's class therefore has to be made in both
 * places.
 */
#include "npc/CombatantFactory.h"

#include "npc/Combatant.h"
#include "npc/CreatureMakers.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* PlainClass = "Combatant";

// Types that share a class name the same class (25 and 26, 33 and 43).
constexpr const char* classNames[creatureTypeCount] = {
    "AvatarCombatant",
    "GhostCombatant",
    "NightGhostCombatant",
    "VultureCombatant",
    "CrustyCombatant",
    "DaemonCombatant",
    "SlasherCombatant",
    "DragonCombatant",
    "ZombieCombatant",
    "GargoyleCombatant",
    "WingedGargoyleCombatant",
    "GargoyleQueenCombatant",
    "GazerCombatant",
    "CreatureCombatant13",
    "GoblinCombatant",
    "TwoHandedFighterCombatant",
    PlainClass,
    "ChestMimicCombatant",
    PlainClass,
    "CreeperCombatant",
    "GiantRatCombatant",
    "SmallRatCombatant",
    "SkeletonCombatant",
    "GiantSpiderCombatant",
    "PhaseSpiderCombatant",
    "WolfCombatant",
    "WolfCombatant",
    "FireballWolfCombatant",
    "SongbirdCombatant",
    "ButterflyCombatant",
    "TameWolfCombatant",
    "SmallFishCombatant",
    "PredatoryFishCombatant",
    "GrazingAnimalCombatant",
    "TimidCombatant",
    PlainClass,
    "SkirmisherCombatant",
    PlainClass,
    "ArcherCombatant",
    "SpellcasterCombatant",
    "StaffFighterCombatant",
    "BruteCombatant",
    "ShieldFighterCombatant",
    "GrazingAnimalCombatant",
    "FreezeWolfCombatant",
    "SeaSerpentCombatant",
    "LicheCombatant",
    "ZombiePartCombatant",
    "ZombiePartCombatant",
    "BrawlerCombatant",
    "BlorpleCombatant",
    "FishSchoolCombatant",
    "SmallSpiderCombatant",
    "RiderCarrierCombatant",
    "LightBearerCombatant",
    "CreatureCombatant55",
    "WildSpellcasterCombatant",
    "TriggerOnAvatarCombatant",
    "DragonflyCombatant",
    "SwanCombatant",
    "ChickenCombatant",
    "BloodlessShieldFighterCombatant",
    "StatueFighterCombatant",
    "BrawlerVariantCombatant",
};

} // namespace

// The range test guards the table index: 25 gives "WolfCombatant", while -1 and 64 both give
// "Combatant". The strings are literals, so the caller must not free them.
const char* combatantClassName(int creatureType)
{
    return creatureType >= 0 && creatureType < creatureTypeCount ? classNames[creatureType] : PlainClass;
}

// The type number goes to the maker without a range check, so the maker has to cope with values
// outside 0..63. Without a maker the type is ignored.
Combatant* buildCombatant(int creatureType, int npc)
{
    return CreatureMakers::combatant ? CreatureMakers::combatant(creatureType, npc) : new Combatant(npc);
}
