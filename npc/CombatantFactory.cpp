#include "npc/CombatantFactory.h"

#include "creatures/flying/Dragon.h"
#include "creatures/flying/Ghosts.h"
#include "creatures/flying/Slasher.h"
#include "creatures/flying/SmallFlyers.h"
#include "creatures/flying/Vulture.h"
#include "creatures/humanoid/SkeletonCombatant.h"
#include "creatures/swimming/Fish.h"
#include "creatures/swimming/SeaSerpent.h"
#include "npc/AvatarCombatant.h"
#include "npc/Combatant.h"
#include "npc/HumanoidFighter.h"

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

// The creature types whose classes stand on the humanoid base; until a class of its own is built
// each fights the way every armed humanoid class shares (HumanoidFighter).
constexpr int HumanoidTypes[] = {14, 15, 22, 36, 38, 39, 40, 41, 42, 49};

} // namespace

const char* combatantClassName(int creatureType)
{
    return creatureType >= 0 && creatureType < creatureTypeCount ? classNames[creatureType] : PlainClass;
}

bool isHumanoidCreatureType(int creatureType)
{
    return std::find(std::begin(HumanoidTypes), std::end(HumanoidTypes), creatureType) != std::end(HumanoidTypes);
}

Combatant* buildCombatant(int creatureType, int npc)
{
    if (creatureType == 0)
        return new AvatarCombatant(npc);
    switch (creatureType) {
    case 1:
        return new GhostCombatant(npc);
    case 2:
        return new NightGhostCombatant(npc);
    case 3:
        return new VultureCombatant(npc);
    case 6:
        return new SlasherCombatant(npc);
    case 7:
        return new DragonCombatant(npc);
    case 22:
        return new SkeletonCombatant(npc);
    case 28:
        return new SongbirdCombatant(npc);
    case 29:
        return new ButterflyCombatant(npc);
    case 31:
        return new SmallFishCombatant(npc);
    case 32:
        return new PredatoryFishCombatant(npc);
    case 45:
        return new SeaSerpentCombatant(npc);
    case 51:
        return new FishSchoolCombatant(npc);
    case 58:
        return new DragonflyCombatant(npc);
    default:
        break;
    }
    if (isHumanoidCreatureType(creatureType))
        return new HumanoidFighter(npc);
    return new Combatant(npc);
}
