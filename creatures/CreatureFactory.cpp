/*
 * Turns a creature type number into a newly allocated combatant of the matching class, and
 * publishes that function together with three for movement controllers in the CreatureMakers
 * table. Code that calls through the table needs to know none of the classes included here. The
 * table has to be filled before the first creature is made through it. A new creature class needs
 * an include and a case in the switch, and nothing else in this code changes.
 */
#include "creatures/CreatureFactory.h"

#include "creatures/BlorpleCombatant.h"
#include "creatures/ChickenCombatant.h"
#include "creatures/CreatureCombatant13.h"
#include "creatures/Daemon.h"
#include "creatures/Gazer.h"
#include "creatures/GiantRatCombatant.h"
#include "creatures/GiantSpiderCombatant.h"
#include "creatures/GrazingAnimalCombatant.h"
#include "creatures/MagicDart.h"
#include "creatures/Movesys.h"
#include "creatures/SmallRatCombatant.h"
#include "creatures/SwanCombatant.h"
#include "creatures/WolfCombatant.h"
#include "creatures/ZombieCombatant.h"
#include "creatures/flying/Dragon.h"
#include "creatures/flying/Ghosts.h"
#include "creatures/flying/Slasher.h"
#include "creatures/flying/SmallFlyers.h"
#include "creatures/flying/Vulture.h"
#include "creatures/humanoid/ArcherCombatant.h"
#include "creatures/humanoid/BrawlerCombatant.h"
#include "creatures/humanoid/BruteCombatant.h"
#include "creatures/humanoid/GoblinCombatant.h"
#include "creatures/humanoid/LicheCombatant.h"
#include "creatures/humanoid/RiderCarrierCombatant.h"
#include "creatures/humanoid/ShieldFighterCombatant.h"
#include "creatures/humanoid/SkeletonCombatant.h"
#include "creatures/humanoid/SkirmisherCombatant.h"
#include "creatures/humanoid/SpellcasterCombatant.h"
#include "creatures/humanoid/StaffFighterCombatant.h"
#include "creatures/humanoid/StatueFighterCombatant.h"
#include "creatures/humanoid/TriggerOnAvatarCombatant.h"
#include "creatures/humanoid/TwoHandedFighterCombatant.h"
#include "creatures/monsters/ChestMimicCombatant.h"
#include "creatures/monsters/CreeperCombatant.h"
#include "creatures/monsters/CrustyCombatant.h"
#include "creatures/monsters/GargoyleQueenCombatant.h"
#include "creatures/monsters/LightBearerCombatant.h"
#include "creatures/monsters/WingedGargoyleCombatant.h"
#include "creatures/swimming/Fish.h"
#include "creatures/swimming/SeaSerpent.h"
#include "npc/AvatarCombatant.h"
#include "npc/Combatant.h"
#include "npc/CreatureMakers.h"

Combatant* makeCreatureCombatant(int creatureType, int npc)
{
    // Every branch passes on just the NPC number, not the type. A class that serves two types
    // therefore cannot tell from its constructor argument which of them was asked for, and has to
    // look elsewhere if the two should ever differ.
    switch (creatureType) {
    // The avatar goes through the same switch as the creatures, so a caller needs no branch of its
    // own for it.
    case 0:
        return new AvatarCombatant(npc);
    case 1:
        return new GhostCombatant(npc);
    case 2:
        return new NightGhostCombatant(npc);
    case 3:
        return new VultureCombatant(npc);
    case 4:
        return new CrustyCombatant(npc);
    case 5:
        return new DaemonCombatant(npc);
    case 6:
        return new SlasherCombatant(npc);
    case 7:
        return new DragonCombatant(npc);
    case 8:
        return new ZombieCombatant(npc);
    case 9:
        return new GargoyleCombatant(npc);
    case 10:
        return new WingedGargoyleCombatant(npc);
    case 11:
        return new GargoyleQueenCombatant(npc);
    case 12:
        return new GazerCombatant(npc);
    case 13:
        return new CreatureCombatant13(npc);
    case 14:
        return new GoblinCombatant(npc);
    case 15:
        return new TwoHandedFighterCombatant(npc);
    case 17:
        return new ChestMimicCombatant(npc);
    case 19:
        return new CreeperCombatant(npc);
    case 20:
        return new GiantRatCombatant(npc);
    case 21:
        return new SmallRatCombatant(npc);
    case 22:
        return new SkeletonCombatant(npc);
    case 23:
        return new GiantSpiderCombatant(npc);
    case 24:
        return new PhaseSpiderCombatant(npc);
    case 25:
    // Types 25 and 26 behave alike as far as the class goes; the other wolves, 27, 30 and 44, have
    // classes of their own.
    case 26:
        return new WolfCombatant(npc);
    case 27:
        return new FireballWolfCombatant(npc);
    case 28:
        return new SongbirdCombatant(npc);
    case 29:
        return new ButterflyCombatant(npc);
    case 30:
        return new TameWolfCombatant(npc);
    case 31:
        return new SmallFishCombatant(npc);
    case 32:
        return new PredatoryFishCombatant(npc);
    case 33:
    // Type 43 stands here, out of numeric order, because it shares the class of 33. A second case
    // for it further down would not compile.
    case 43:
        return new GrazingAnimalCombatant(npc);
    case 34:
        return new TimidCombatant(npc);
    case 36:
        return new SkirmisherCombatant(npc);
    case 38:
        return new ArcherCombatant(npc);
    case 39:
        return new SpellcasterCombatant(npc);
    case 40:
        return new StaffFighterCombatant(npc);
    case 41:
        return new BruteCombatant(npc);
    case 42:
        return new ShieldFighterCombatant(npc);
    case 44:
        return new FreezeWolfCombatant(npc);
    case 45:
        return new SeaSerpentCombatant(npc);
    case 46:
        return new LicheCombatant(npc);
    case 47:
    // Both numbers give the same class, so a change to that class reaches both types.
    case 48:
        return new ZombiePartCombatant(npc);
    case 49:
        return new BrawlerCombatant(npc);
    case 50:
        return new BlorpleCombatant(npc);
    case 51:
        return new FishSchoolCombatant(npc);
    case 52:
        return new SmallSpiderCombatant(npc);
    case 53:
        return new RiderCarrierCombatant(npc);
    case 54:
        return new LightBearerCombatant(npc);
    case 55:
        return new CreatureCombatant55(npc);
    case 56:
        return new WildSpellcasterCombatant(npc);
    case 57:
        return new TriggerOnAvatarCombatant(npc);
    case 58:
        return new DragonflyCombatant(npc);
    case 59:
        return new SwanCombatant(npc);
    case 60:
        return new ChickenCombatant(npc);
    case 61:
        return new BloodlessShieldFighterCombatant(npc);
    case 62:
        return new StatueFighterCombatant(npc);
    case 63:
        return new BrawlerVariantCombatant(npc);
    // The numbers without a case, which are 16, 18, 35 and 37, land here together with negative
    // ones and those above 63. An unknown type thus still gets a working combatant with the base
    // behaviour, and the caller gets no null for it.
    default:
        return new Combatant(npc);
    }
}

void installCreatureMakers()
{
    // These are plain assignments, so a second call stores the same functions again and changes
    // nothing.
    CreatureMakers::combatant = makeCreatureCombatant;
    // The leading :: picks the global function, which has the same name as the table's member on
    // the left.
    CreatureMakers::createMovesys = ::createMovesys;
    CreatureMakers::attachMovementCon = ::attachMovementCon;
    CreatureMakers::destroyMovementCon = ::destroyMovementCon;
}
