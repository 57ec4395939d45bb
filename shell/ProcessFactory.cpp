/*
 * Turns a saved or requested process type number into a new process object, and into the name of
 * its class. Two tables carry the work: a constant list of names, and a changeable table of makers
 * that initialMakers() fills once during static initialisation. create() looks up a maker and
 * calls it, while registerMaker() may replace a maker afterwards, but only for a number that the
 * name list knows. Numbers start at 1; the name list is indexed by number minus one and the maker
 * table by the number itself. The long list of includes is needed because each maker has to see
 * the full definition of the class it allocates.
 */
#include "shell/ProcessFactory.h"

#include <array>

#include "creatures/AvatarMovementCon.h"
#include "creatures/BlorpleMovementController.h"
#include "creatures/ChickenMovementController.h"
#include "creatures/DaemonMovementController.h"
#include "creatures/GazerMovementController.h"
#include "creatures/GiantRatMovementController.h"
#include "creatures/GoatMovementController.h"
#include "creatures/SmallRatMovementController.h"
#include "creatures/SwanMovementController.h"
#include "creatures/HumanoidMoveCon.h"
#include "creatures/MagicDartMovementController.h"
#include "creatures/flying/DragonMovementController.h"
#include "creatures/flying/FlyingMovementController.h"
#include "creatures/flying/GhostMoveCon.h"
#include "creatures/flying/SlasherMovementController.h"
#include "creatures/flying/SmallFlyerControllers.h"
#include "creatures/flying/VultureMovementController.h"
#include "creatures/humanoid/BruteMoveCon.h"
#include "creatures/humanoid/GoblinMovementController.h"
#include "creatures/humanoid/LicheMoveCon.h"
#include "creatures/swimming/FishControllers.h"
#include "creatures/swimming/SerpentControllers.h"
#include "creatures/humanoid/SkeletonMoveCon.h"
#include "creatures/humanoid/SkeletonReform.h"
#include "creatures/monsters/ChestMimicMovementController.h"
#include "creatures/monsters/CreeperGrowProcess.h"
#include "creatures/monsters/CreeperPlantGrowingController.h"
#include "creatures/monsters/CrustyMovementController.h"
#include "creatures/monsters/GargoyleQueenSittingController.h"
#include "creatures/monsters/GargoyleWingedMovementController.h"
#include "creatures/NPCMovementController.h"
#include "creatures/ShipMovementController.h"
#include "creatures/SpiderMovementController.h"
#include "creatures/WolfMovementController.h"
#include "creatures/ZombieMovementController.h"
#include "effects/Poof.h"
#include "magic/spells/BlowItems.h"
#include "magic/spells/SpellArmageddon.h"
#include "magic/spells/SpellBigStone.h"
#include "magic/spells/SpellDouse.h"
#include "magic/spells/SpellGust.h"
#include "magic/spells/SpellIgnite.h"
#include "magic/spells/SpellCreateReagents.h"
#include "magic/spells/SpellCrystalBarrier.h"
#include "magic/spells/SpellCure.h"
#include "magic/spells/SpellInfernalArmor.h"
#include "magic/spells/SpellInvis.h"
#include "magic/spells/FadeArmorProcess.h"
#include "magic/spells/SpellFireball.h"
#include "magic/spells/SpellFog.h"
#include "magic/spells/SpellFreeze.h"
#include "magic/spells/SpellFullHeal.h"
#include "magic/spells/SpellCharm.h"
#include "magic/spells/SpellDay.h"
#include "magic/spells/SpellDeath.h"
#include "magic/spells/SpellEtherealSight.h"
#include "magic/spells/SpellMeteorite.h"
#include "magic/spells/SpellLightningBolt.h"
#include "magic/spells/SpellManaBreath.h"
#include "magic/spells/SpellLevitate.h"
#include "magic/spells/SpellLight.h"
#include "magic/spells/SpellLightHeal.h"
#include "magic/spells/SpellTelekinesis.h"
#include "magic/spells/SpellRingOfFire.h"
#include "magic/spells/FireRingWatcher.h"
#include "magic/spells/SpellStone.h"
#include "magic/spells/SpellSummonUndead.h"
#include "magic/spells/SpellTimeStop.h"
#include "magic/spells/SpellTeleport.h"
#include "magic/spells/SpellSummonDeamon.h"
#include "magic/spells/SpellFrostStorm.h"
#include "magic/spells/SpellEarthquake.h"
#include "magic/spells/SpellLightningStorm.h"
#include "magic/spells/SpellInferno.h"
#include "magic/spells/SpellAcidRain.h"
#include "motion/animation/AvatarAnimCon.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/cameras/PoisonCamCon.h"
#include "motion/cameras/UnderwaterCamCon.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/supports/NewFloatingLanthorn.h"
#include "npc/ActivityMakers.h"
#include "npc/ArrowProjectile.h"
#include "npc/AvatarTorch.h"
#include "npc/NewPathfinder.h"
#include "usecode/AutomaticDoorTimer.h"
#include "usecode/BeeLinePathFind.h"
#include "usecode/CloseDoorUsecode.h"
#include "usecode/HeadTurnProcess.h"
#include "usecode/AbsItemMover.h"
#include "usecode/AnimateBellowsProcess.h"
#include "usecode/AnimateChestOfFourProcess.h"
#include "usecode/AnimateClockProcess.h"
#include "usecode/AnimatePortcullisProcess.h"
#include "usecode/AnimateWardrobeProcess.h"
#include "usecode/AnimateWindmill.h"
#include "usecode/AttracterRepellerProcess.h"
#include "usecode/AvatarProximityProcess.h"
#include "usecode/DelayedItemTeleport.h"
#include "usecode/ExplosionProcess.h"
#include "usecode/FireBallProcess.h"
#include "usecode/FireMissleProcess.h"
#include "usecode/GlobePedestalProcess.h"
#include "usecode/LeverAnimationProcess.h"
#include "usecode/MagicEyeProcess.h"
#include "usecode/PuzzleTimerProcess.h"
#include "usecode/StoneBlockProcess.h"
#include "usecode/UseButtonProcess.h"
#include "usecode/FloatingItem.h"
#include "usecode/FloatingItemProcess.h"
#include "usecode/HangingItem.h"
#include "usecode/ItemMover.h"
#include "usecode/PathEggFollower.h"
#include "usecode/SafeItemRotationProcess.h"
#include "usecode/ItemTurner.h"
#include "usecode/FadeInItemProcess.h"
#include "usecode/FadeItem.h"
#include "usecode/FireDamageProcess.h"
#include "usecode/FadeOutElementProcess.h"
#include "usecode/FadeOutItemProcess.h"
#include "usecode/ScaleItem.h"
#include "usecode/SpecialTreasureProcess.h"
#include "usecode/WaitToCreate.h"
#include "usecode/DelayConcealDestroy.h"
#include "usecode/NewItemMover.h"
#include "usecode/OpenDoorUsecode.h"
#include "usecode/InvulnerabilityProcess.h"
#include "usecode/SerpVenomEffect.h"
#include "usecode/SwitchCameraProcess.h"
#include "usecode/Torch.h"
#include "usecode/TurnToAngleProcess.h"
#include "usecode/UseContainerProcess.h"
#include "usecode/UseMortarProcess.h"
#include "usecode/UseValveProcess.h"
#include "usecode/WaitToHurl.h"

namespace {

// Position is the meaning here: the name of type n stands at index n - 1, so type 87 is found at
// index 86, "SmallFishMovementController". Inserting or removing a line shifts the number of each
// name after it, so a number without a class keeps its place as nullptr, as 16 does at index 15.
// The names are plain text and need not match the C++ identifier, as "Arrow Projectile" and
// "animateWindmill" show. More entries than HighestType would not compile; fewer would leave null
// names at the end. Having a name does not by itself give a type a maker.
constexpr std::array<const char*, ProcessFactory::HighestType> classNames = {
    "NewPathfinder",
    "UseContainerProcess",
    "ItemMover",
    "AbsItemMover",
    "ItemTurner",
    "ActivityCoordinator",
    "FadeItem",
    "ScaleItem",
    "WaitToCreate",
    "FadeOutItemProcess",
    "FadeInItemProcess",
    "NewItemMover",
    "NewFloatingLanthorn",
    "LeverAnimationProcess",
    "ActivityBase",
    nullptr,
    "BeeLinePathFind",
    "TurnToAngleProcess",
    "SafeItemRotationProcess",
    "ExplosionProcess",
    "FireMissleProcess",
    "ActivityWander",
    "ActivityLoiter",
    "MasterActivityPatrol",
    "ActivityPatrol",
    "ActivityPace",
    "MasterActivityBeggar",
    "MasterActivityWander",
    "MasterActivityPace",
    "MasterActivityLoiter",
    "MasterActivityStand",
    "MasterActivityPraying",
    "ActivityListener",
    "MasterActivityListener",
    nullptr,
    "MasterActivityBlacksmith",
    "ActivityHammerAtAnvil",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "UseValveProcess",
    "ActivityPray",
    "ActivityBeg",
    "OpenDoorUsecode",
    "CloseDoorUsecode",
    "SkeletonReform",
    "AnimateBellowsProcess",
    "AnimateClockProcess",
    "UseMortarProcess",
    "AnimateChestOfFourProcess",
    "AnimateWardrobeProcess",
    "HangingItem",
    "PuzzleTimerProcess",
    "AnimatePortcullisProcess",
    "StoneBlockProcess",
    "AttracterRepellerProcess",
    "FireBallProcess",
    "UseButtonProcess",
    nullptr,
    "WaitToHurl",
    "Torch",
    "Arrow Projectile",
    "FloatingItemProcess",
    "PathEggFollower",
    "FloatingItem",
    "MasterActivityHumanoidLoiter",
    "ActivityRandomGestures",
    "ActivityLeanOnWall",
    "MasterActivityShopKeeper",
    "ActivityReadBook",
    "AvatarProximityProcess",
    "GlobePedestalProcess",
    "QOMovementCon",
    "FlyingMovementController",
    "GiantRatMovementController",
    "HumanoidMoveCon",
    "NPCMovementController",
    "SmallFishMovementController",
    "SmallRatMovementController",
    "GoatMovementController",
    "WolfMovementController",
    "ButterflyMovementController",
    "DragonMovementController",
    "SongbirdMovementController",
    "BatMovementController",
    "BruteMoveCon",
    "GoblinMovementController",
    "SkeletonMoveCon",
    "QOAnimCon",
    "MasterActivityGesture",
    "ActivityGesture",
    "MagicEyeProcess",
    "VultureMovementController",
    nullptr,
    "Poof",
    nullptr,
    nullptr,
    "SpellStone",
    "SpellGust",
    "SpellIgnite",
    "SpellDouse",
    "SpellCreateReagents",
    "SpellTelekinesis",
    "SpellLight",
    "SpellLightHeal",
    "SpellCrystalBarrier",
    "SpellLightningBolt",
    "SpellInfernalArmor",
    "SpellCure",
    "SpellMeteorite",
    "SpellWizardEye",
    "SpellFireball",
    "SpellFog",
    "SpellCharm",
    "SpellEtherealSight",
    "SpellDay",
    "SpellFreeze",
    "SpellSummonUndead",
    "SpellLevitate",
    nullptr,
    "SpellFullHeal",
    "SpellDeath",
    "SpellInvis",
    "SpellRingOfFire",
    "SpellManaBreath",
    "SpellTimeStop",
    "SpellTeleport",
    "SpellSummonDeamon",
    "SpellFrostStorm",
    "SpellEarthquake",
    "SpellLightningStorm",
    "SpellInferno",
    "SpellAcidRain",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "SpellArmageddon",
    "BlowItems",
    "FadeArmorProcess",
    "FireRingWatcher",
    "SpiderMovementController",
    "BlorpleMovementController",
    "MasterActivityTouchGetPutItem",
    "ActivityTouchGetPut",
    "MasterActivityTurnToFace",
    "MasterActivityCreatureIdle",
    "ActivityTurnToFace",
    "ActivityCreatureIdle",
    "PoisonCamCon",
    "ShipMovementController",
    "FadeOutElementProcess",
    "AvatarMovementCon",
    "GargoyleQueenSittingController",
    "PredatoryFishMovementController",
    "SpellBigStone",
    "FishSchoolMovementController",
    "SeaSerpentMovementController",
    "CrustyMovementController",
    "GhostMoveCon",
    "LicheMoveCon",
    "CreeperPlantGrowingController",
    "GargoyleWingedMovementController",
    "GazerMovementController",
    "SlasherMovementController",
    "MasterActivityShipPatrol",
    "MasterActivitySitInChair",
    "ActivityShipPatrol",
    "ActivitySitInChair",
    "DaemonMovementController",
    "SilverWyvernSquirmController",
    "ChestMimicMovementController",
    "MagicDartMovementController",
    "MasterActivityRandomGestures",
    "MasterActivitySleepInBed",
    "MasterActivityDrink",
    "MasterActivityPausingPatrol",
    "ActivitySleepInBed",
    "ActivityDrink",
    "ActivityPausingPatrol",
    "ActivityWalkToMarker",
    "UnderwaterCamCon",
    "MasterActivityPatrolNoLoiter",
    "AutomaticDoorTimer",
    "MasterActivityDying",
    "DragonflyMovementController",
    "SwanMovementController",
    "ChickenMovementController",
    "SwitchCameraProcess",
    "DelayConcealDestroy",
    "InvulnerabilityProcess",
    "HeadTurnProcess",
    "SpecialTreasureProcess",
    "FireDamageProcess",
    "ContinuousBloodSpurt",
    "animateWindmill",
    "SerpVenomEffect",
    "ZombieMovementController",
    "AvatarTorch",
    "AvatarAnimCon",
    "DelayedItemTeleport",
    "CreeperGrowProcess",
};

// Every class of the game whose processes write a record: a saved type without its maker ends the
// load of any game saved while such a process ran.
std::array<ProcessFactory::Maker, ProcessFactory::HighestType + 1> initialMakers()
{
    // The empty braces set each slot to null, and a slot that no line below fills stays null,
    // which the lookups report as "no maker". The extra element lets a type number be used
    // directly as the index: HighestType itself is a valid index, and slot 0 merely pads the
    // front. The assignments below are not checked for range or for duplicates, so a constant
    // outside 0 to HighestType would write beyond the array, and of two classes with one number
    // the later assignment would win without notice.
    std::array<ProcessFactory::Maker, ProcessFactory::HighestType + 1> table{};
    // Each maker takes no arguments and allocates a fresh object at each call, so the process
    // starts with just what its default constructor gives it. The written return type makes the
    // lambda yield the base pointer Process*; without it the lambda would return a pointer to the
    // concrete class. A new class that writes a record needs a line like this, its header above
    // and its name at the matching place in classNames.
    table[NewPathfinder::type] = []() -> Process* { return new NewPathfinder; };
    table[ItemMover::type] = []() -> Process* { return new ItemMover; };
    table[ItemTurner::type] = []() -> Process* { return new ItemTurner; };
    table[AbsItemMover::type] = []() -> Process* { return new AbsItemMover; };
    table[PathEggFollower::type] = []() -> Process* { return new PathEggFollower; };
    table[FloatingItem::type] = []() -> Process* { return new FloatingItem; };
    table[FadeItem::type] = []() -> Process* { return new FadeItem; };
    table[ScaleItem::type] = []() -> Process* { return new ScaleItem; };
    table[WaitToCreate::type] = []() -> Process* { return new WaitToCreate; };
    table[DelayConcealDestroy::type] = []() -> Process* { return new DelayConcealDestroy; };
    table[FadeOutItemProcess::type] = []() -> Process* { return new FadeOutItemProcess; };
    table[FadeInItemProcess::type] = []() -> Process* { return new FadeInItemProcess; };
    table[FadeOutElementProcess::type] = []() -> Process* { return new FadeOutElementProcess; };
    table[SpecialTreasureProcess::type] = []() -> Process* { return new SpecialTreasureProcess; };
    table[NewItemMover::type] = []() -> Process* { return new NewItemMover; };
    table[BeeLinePathFind::type] = []() -> Process* { return new BeeLinePathFind; };
    table[TurnToAngleProcess::type] = []() -> Process* { return new TurnToAngleProcess; };
    table[OpenDoorUsecode::type] = []() -> Process* { return new OpenDoorUsecode; };
    table[CloseDoorUsecode::type] = []() -> Process* { return new CloseDoorUsecode; };
    table[WaitToHurl::type] = []() -> Process* { return new WaitToHurl; };
    table[AutomaticDoorTimer::type] = []() -> Process* { return new AutomaticDoorTimer; };
    table[HeadTurnProcess::type] = []() -> Process* { return new HeadTurnProcess; };
    table[UseContainerProcess::type] = []() -> Process* { return new UseContainerProcess; };
    table[SerpVenomEffect::type] = []() -> Process* { return new SerpVenomEffect; };
    table[InvulnerabilityProcess::type] = []() -> Process* { return new InvulnerabilityProcess; };
    // From here many classes call their number ProcType instead of type. Both kinds of constant
    // index the same table, so a number must be unique across the two, not just among the classes
    // that use the same constant name.
    table[Poof::ProcType] = []() -> Process* { return new Poof; };
    table[SpellIgnite::ProcType] = []() -> Process* { return new SpellIgnite; };
    table[SpellDouse::ProcType] = []() -> Process* { return new SpellDouse; };
    table[SpellArmageddon::ProcType] = []() -> Process* { return new SpellArmageddon; };
    table[QOAnimCon::ProcType] = []() -> Process* { return new QOAnimCon; };
    table[QOMovementCon::ProcType] = []() -> Process* { return new QOMovementCon; };
    // The name list spells this class "Arrow Projectile", with a space, so comparing className()
    // with the C++ identifier would not find it.
    table[ArrowProjectile::ProcType] = []() -> Process* { return new ArrowProjectile; };
    table[HumanoidMoveCon::ProcType] = []() -> Process* { return new HumanoidMoveCon; };
    table[NPCMovementController::ProcType] = []() -> Process* { return new NPCMovementController; };
    table[SkeletonMoveCon::ProcType] = []() -> Process* { return new SkeletonMoveCon; };
    // Unlike the swimming base, this class is made under its own number and has its own entry in
    // the name list, beside those of the more specific flyers below.
    table[FlyingMovementController::ProcType] = []() -> Process* { return new FlyingMovementController; };
    table[BatMovementController::ProcType] = []() -> Process* { return new BatMovementController; };
    table[ButterflyMovementController::ProcType] = []() -> Process* { return new ButterflyMovementController; };
    table[SongbirdMovementController::ProcType] = []() -> Process* { return new SongbirdMovementController; };
    table[DragonflyMovementController::ProcType] = []() -> Process* { return new DragonflyMovementController; };
    table[VultureMovementController::ProcType] = []() -> Process* { return new VultureMovementController; };
    table[DragonMovementController::ProcType] = []() -> Process* { return new DragonMovementController; };
    table[SlasherMovementController::ProcType] = []() -> Process* { return new SlasherMovementController; };
    table[GhostMoveCon::ProcType] = []() -> Process* { return new GhostMoveCon; };
    table[GiantRatMovementController::ProcType] = []() -> Process* { return new GiantRatMovementController; };
    table[SmallRatMovementController::ProcType] = []() -> Process* { return new SmallRatMovementController; };
    table[GoatMovementController::ProcType] = []() -> Process* { return new GoatMovementController; };
    table[BlorpleMovementController::ProcType] = []() -> Process* { return new BlorpleMovementController; };
    table[SwanMovementController::ProcType] = []() -> Process* { return new SwanMovementController; };
    table[ChickenMovementController::ProcType] = []() -> Process* { return new ChickenMovementController; };
    // 87 is also the swimming base's number; the base is never made alone, so a saved 87 is a small fish.
    table[SmallFishMovementController::ProcType] = []() -> Process* { return new SmallFishMovementController; };
    // A class that inherits from another also inherits its static ProcType unless it declares one
    // itself. Such a class would be stored here in the slot of its base and replace the maker
    // already there, so each class made in this table needs a number of its own. The name list
    // keeps separate places for these swimmers: 168 for this one, 170 for the fish school and 171
    // for the sea serpent.
    table[PredatoryFishMovementController::ProcType] = []() -> Process* { return new PredatoryFishMovementController; };
    table[FishSchoolMovementController::ProcType] = []() -> Process* { return new FishSchoolMovementController; };
    table[SeaSerpentMovementController::ProcType] = []() -> Process* { return new SeaSerpentMovementController; };
    table[SilverWyvernSquirmController::ProcType] = []() -> Process* { return new SilverWyvernSquirmController; };
    table[SkeletonReform::ProcType] = []() -> Process* { return new SkeletonReform; };
    table[GargoyleQueenSittingController::ProcType] = []() -> Process* { return new GargoyleQueenSittingController; };
    table[CrustyMovementController::ProcType] = []() -> Process* { return new CrustyMovementController; };
    table[CreeperPlantGrowingController::ProcType] = []() -> Process* { return new CreeperPlantGrowingController; };
    table[GargoyleWingedMovementController::ProcType] = []() -> Process* {
        return new GargoyleWingedMovementController;
    };
    table[ChestMimicMovementController::ProcType] = []() -> Process* { return new ChestMimicMovementController; };
    table[CreeperGrowProcess::ProcType] = []() -> Process* { return new CreeperGrowProcess; };
    table[BruteMoveCon::ProcType] = []() -> Process* { return new BruteMoveCon; };
    table[GoblinMovementController::ProcType] = []() -> Process* { return new GoblinMovementController; };
    table[LicheMoveCon::ProcType] = []() -> Process* { return new LicheMoveCon; };
    table[SpiderMovementController::ProcType] = []() -> Process* { return new SpiderMovementController; };
    table[WolfMovementController::ProcType] = []() -> Process* { return new WolfMovementController; };
    table[ZombieMovementController::ProcType] = []() -> Process* { return new ZombieMovementController; };
    table[DaemonMovementController::ProcType] = []() -> Process* { return new DaemonMovementController; };
    table[GazerMovementController::ProcType] = []() -> Process* { return new GazerMovementController; };
    table[MagicDartMovementController::ProcType] = []() -> Process* { return new MagicDartMovementController; };
    table[ShipMovementController::ProcType] = []() -> Process* { return new ShipMovementController; };
    table[AvatarMovementCon::ProcType] = []() -> Process* { return new AvatarMovementCon; };
    table[AvatarAnimCon::ProcType] = []() -> Process* { return new AvatarAnimCon; };
    table[AvatarTorch::ProcType] = []() -> Process* { return new AvatarTorch; };
    table[NewFloatingLanthorn::ProcType] = []() -> Process* { return new NewFloatingLanthorn; };
    // The two camera controllers are obtained from a static function of their own class instead of
    // a new expression here. The maker still has the same shape as the others, so create() needs
    // no special case for them.
    table[PoisonCamCon::ProcType] = []() -> Process* { return PoisonCamCon::makeForLoad(); };
    table[UnderwaterCamCon::ProcType] = []() -> Process* { return UnderwaterCamCon::makeForLoad(); };
    table[SpellStone::ProcType] = []() -> Process* { return new SpellStone; };
    table[SpellGust::ProcType] = []() -> Process* { return new SpellGust; };
    table[BlowItems::ProcType] = []() -> Process* { return new BlowItems; };
    table[SpellBigStone::ProcType] = []() -> Process* { return new SpellBigStone; };
    // The activities bring their own list of numbers and makers, so a new activity that writes a
    // record is added to that list and not here. Each pair is copied into the slot its number
    // names, replacing whatever an earlier line put there, while a line below this loop could in
    // turn replace an activity's maker. The index is not checked, so each procType in the list
    // must lie between 0 and HighestType; a negative one would become a huge index through the
    // cast.
    for (const ActivityMaker& maker : activityMakers())
        table[static_cast<std::size_t>(maker.procType)] = maker.make;
    table[SpellCreateReagents::ProcType] = []() -> Process* { return new SpellCreateReagents; };
    table[SpellTelekinesis::ProcType] = []() -> Process* { return new SpellTelekinesis; };
    table[SpellLightHeal::ProcType] = []() -> Process* { return new SpellLightHeal; };
    table[SpellLight::ProcType] = []() -> Process* { return new SpellLight; };
    table[SpellCrystalBarrier::ProcType] = []() -> Process* { return new SpellCrystalBarrier; };
    table[SpellLightningBolt::ProcType] = []() -> Process* { return new SpellLightningBolt; };
    table[SpellCure::ProcType] = []() -> Process* { return new SpellCure; };
    table[SpellInfernalArmor::ProcType] = []() -> Process* { return new SpellInfernalArmor; };
    // A helper process that runs under its own number needs its own maker, even where it belongs
    // to a spell: the lookup goes by the number alone and knows nothing of which process started
    // which. The same holds for FireRingWatcher below.
    table[FadeArmorProcess::ProcType] = []() -> Process* { return new FadeArmorProcess; };
    table[SpellMeteorite::ProcType] = []() -> Process* { return new SpellMeteorite; };
    table[SpellFireball::ProcType] = []() -> Process* { return new SpellFireball; };
    table[SpellFog::ProcType] = []() -> Process* { return new SpellFog; };
    table[SpellCharm::ProcType] = []() -> Process* { return new SpellCharm; };
    table[SpellEtherealSight::ProcType] = []() -> Process* { return new SpellEtherealSight; };
    table[SpellDay::ProcType] = []() -> Process* { return new SpellDay; };
    table[SpellFreeze::ProcType] = []() -> Process* { return new SpellFreeze; };
    table[SpellFullHeal::ProcType] = []() -> Process* { return new SpellFullHeal; };
    table[SpellSummonUndead::ProcType] = []() -> Process* { return new SpellSummonUndead; };
    table[SpellLevitate::ProcType] = []() -> Process* { return new SpellLevitate; };
    table[SpellDeath::ProcType] = []() -> Process* { return new SpellDeath; };
    table[SpellInvis::ProcType] = []() -> Process* { return new SpellInvis; };
    table[SpellManaBreath::ProcType] = []() -> Process* { return new SpellManaBreath; };
    table[SpellRingOfFire::ProcType] = []() -> Process* { return new SpellRingOfFire; };
    table[SpellTimeStop::ProcType] = []() -> Process* { return new SpellTimeStop; };
    table[SpellTeleport::ProcType] = []() -> Process* { return new SpellTeleport; };
    table[SpellSummonDeamon::ProcType] = []() -> Process* { return new SpellSummonDeamon; };
    table[SpellFrostStorm::ProcType] = []() -> Process* { return new SpellFrostStorm; };
    table[SpellEarthquake::ProcType] = []() -> Process* { return new SpellEarthquake; };
    table[SpellLightningStorm::ProcType] = []() -> Process* { return new SpellLightningStorm; };
    table[SpellInferno::ProcType] = []() -> Process* { return new SpellInferno; };
    table[SpellAcidRain::ProcType] = []() -> Process* { return new SpellAcidRain; };
    table[FireRingWatcher::ProcType] = []() -> Process* { return new FireRingWatcher; };
    table[Torch::type] = []() -> Process* { return new Torch; };
    table[FireDamageProcess::type] = []() -> Process* { return new FireDamageProcess; };
    table[AnimateWardrobeProcess::type] = []() -> Process* { return new AnimateWardrobeProcess; };
    table[UseValveProcess::type] = []() -> Process* { return new UseValveProcess; };
    table[FloatingItemProcess::type] = []() -> Process* { return new FloatingItemProcess; };
    table[AnimateChestOfFourProcess::type] = []() -> Process* { return new AnimateChestOfFourProcess; };
    table[SwitchCameraProcess::type] = []() -> Process* { return new SwitchCameraProcess; };
    table[HangingItem::type] = []() -> Process* { return new HangingItem; };
    table[AnimateBellowsProcess::type] = []() -> Process* { return new AnimateBellowsProcess; };
    table[AnimateClockProcess::type] = []() -> Process* { return new AnimateClockProcess; };
    table[UseMortarProcess::type] = []() -> Process* { return new UseMortarProcess; };
    table[SafeItemRotationProcess::type] = []() -> Process* { return new SafeItemRotationProcess; };
    // The name list writes this one as "animateWindmill", with a small first letter, so a
    // comparison that heeds case must use that spelling.
    table[AnimateWindmill::type] = []() -> Process* { return new AnimateWindmill; };
    table[AnimatePortcullisProcess::type] = []() -> Process* { return new AnimatePortcullisProcess; };
    table[DelayedItemTeleport::type] = []() -> Process* { return new DelayedItemTeleport; };
    table[LeverAnimationProcess::type] = []() -> Process* { return new LeverAnimationProcess; };
    table[UseButtonProcess::type] = []() -> Process* { return new UseButtonProcess; };
    table[StoneBlockProcess::type] = []() -> Process* { return new StoneBlockProcess; };
    table[FireBallProcess::type] = []() -> Process* { return new FireBallProcess; };
    table[AttracterRepellerProcess::type] = []() -> Process* { return new AttracterRepellerProcess; };
    table[AvatarProximityProcess::type] = []() -> Process* { return new AvatarProximityProcess; };
    table[PuzzleTimerProcess::type] = []() -> Process* { return new PuzzleTimerProcess; };
    table[ExplosionProcess::type] = []() -> Process* { return new ExplosionProcess; };
    table[FireMissleProcess::type] = []() -> Process* { return new FireMissleProcess; };
    table[MagicEyeProcess::type] = []() -> Process* { return new MagicEyeProcess; };
    table[GlobePedestalProcess::type] = []() -> Process* { return new GlobePedestalProcess; };
    return table;
}

// The one table that maker() reads and registerMaker() changes; it lives as long as the program
// and has no lock. It is filled before main through a call to activityMakers(), so that function
// must not depend on another file's globals being set up already, as C++ leaves the order of such
// initialisation between files open. For the same reason registrations belong after static
// initialisation: a maker stored earlier would be lost when this table is filled.
std::array<ProcessFactory::Maker, ProcessFactory::HighestType + 1> makers = initialMakers();

} // namespace

// Puts a maker into the slot of a known type and replaces the one that was there, built-in makers
// included; the former maker is not kept or returned, so a caller that wants to restore it must
// fetch it with maker() first. The result is false, with the table unchanged, when the number is
// refused. The maker itself is not examined: storing a null one empties the slot, and create()
// then returns null for that type.
bool ProcessFactory::registerMaker(int procType, Maker maker)
{
    // className() does the range check as well: it gives null for 0, for negative numbers, for
    // numbers above HighestType and for the unnamed places in the list. So 16 is refused although
    // it lies within the range, while 87 is accepted. NothingType is refused by its own test,
    // whether or not the list has a name for it. This must come before the write below, which has
    // no check of its own.
    if (!className(procType) || procType == NothingType)
        return false;
    // The number indexes this table directly, without the minus one that the name list needs. The
    // cast cannot wrap here, because the test above has ruled out negative numbers.
    makers[static_cast<std::size_t>(procType)] = maker;
    return true;
}

// Gives the maker now in force for a type, which is the registered one where registerMaker() has
// replaced the built-in one. Null means either that the number is out of range or that its slot is
// empty; the two cases look alike to the caller.
ProcessFactory::Maker ProcessFactory::maker(int procType)
{
    // Slot 0 exists in the table but is not a type, so the range begins at 1. HighestType passes
    // the test, as the table has one element more than that.
    if (procType < 1 || procType > HighestType)
        return nullptr;
    return makers[static_cast<std::size_t>(procType)];
}

// Gives the name for a type number, or null when the number is out of range or has no class in the
// list. A caller that prints the name must therefore test it first. The text is a string literal,
// so the pointer stays valid for the whole run and must not be freed.
const char* ProcessFactory::className(int procType)
{
    // The lower bound also protects the subtraction below: 0 would become -1 and, after the cast,
    // an index far outside the array.
    if (procType < 1 || procType > HighestType)
        return nullptr;
    // The list has no padding element, so type 1 is at index 0 and HighestType at the last index,
    // HighestType - 1.
    return classNames[static_cast<std::size_t>(procType - 1)];
}

// Makes a new process of the given type by calling its maker, or returns null when there is none.
// Type 0, for example, gives null at the range test, while a number in range with an empty slot
// gives null at the last line. The factory itself keeps no pointer to what it returns, and it does
// not start the process or read a record into it, so those steps are left to the caller.
Process* ProcessFactory::create(int procType)
{
    // This is the same range that maker() enforces, so changing the limits means changing both
    // tests, and the one in className() too.
    if (procType < 1 || procType > HighestType)
        return nullptr;
    // The lookup goes through maker() and not through the name list, so a type can be made here
    // only if its slot holds a maker, whatever className() says of it. The table is read afresh at
    // each call, so a newly registered maker takes effect with the next process made.
    const Maker made = maker(procType);
    // Calling an empty maker is not allowed, so it is tested first. A null result can also come
    // from the maker itself, if a registered one returns null.
    return made ? made() : nullptr;
}
