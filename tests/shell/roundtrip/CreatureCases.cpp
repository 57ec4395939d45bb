// Round-trip cases of the creatures' movement controllers: a character of each movement type the
// game gives a controller of its own, met in the world, with its combatant and animation controller.

#include "tests/shell/roundtrip/RoundTripCases.h"

#include <gtest/gtest.h>

#include "creatures/AvatarMovementCon.h"
#include "creatures/BlorpleMovementController.h"
#include "creatures/ChickenMovementController.h"
#include "creatures/Daemon.h"
#include "creatures/DaemonMovementController.h"
#include "creatures/GazerMovementController.h"
#include "creatures/GiantRatMovementController.h"
#include "creatures/GoatMovementController.h"
#include "creatures/HumanoidMoveCon.h"
#include "creatures/MagicDartMovementController.h"
#include "creatures/NPCMovementController.h"
#include "creatures/ShipMovementController.h"
#include "creatures/SmallRatMovementController.h"
#include "creatures/SpiderMovementController.h"
#include "creatures/SwanMovementController.h"
#include "creatures/WolfMovementController.h"
#include "creatures/ZombieMovementController.h"
#include "creatures/flying/Dragon.h"
#include "creatures/flying/DragonMovementController.h"
#include "creatures/flying/FlyingMovementController.h"
#include "creatures/flying/GhostMoveCon.h"
#include "creatures/flying/SlasherMovementController.h"
#include "creatures/flying/SmallFlyerControllers.h"
#include "creatures/flying/VultureMovementController.h"
#include "creatures/humanoid/BruteMoveCon.h"
#include "creatures/humanoid/GoblinMovementController.h"
#include "creatures/humanoid/LicheMoveCon.h"
#include "creatures/humanoid/SkeletonMoveCon.h"
#include "creatures/monsters/ChestMimicMovementController.h"
#include "creatures/monsters/CreeperPlantGrowingController.h"
#include "creatures/monsters/CrustyMovementController.h"
#include "creatures/monsters/GargoyleQueenSittingController.h"
#include "creatures/monsters/GargoyleWingedMovementController.h"
#include "creatures/swimming/FishControllers.h"
#include "creatures/swimming/SerpentControllers.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "shell/GameApp.h"
#include "world/GameMap.h"
#include "world/Item.h"

namespace roundtrip {

namespace {

// The character of a movement type, met standing; the creature type is the one whose combatant
// the controller serves where that matters.
ClassCases met(int procType, int movementType, int creatureType = 0, std::string openFault = {})
{
    return {procType,
            {{"met standing", [=](CaseWorld& w) { w.npc(creatureType, movementType); }}},
            {},
            std::move(openFault)};
}

// The daemon (creature type 5), born hostile, met 95 units from the avatar: after its first combat
// step it fights the avatar and walks at it. The walk asks the daemon at each step whether it goes
// on, which it does within the leash of its post (a loaded daemon's walk asks before its first step).
StateCase daemonWalkingAtTheAvatar()
{
    return {"fighting, walking at the avatar", [](CaseWorld& w) {
                const WorldPoint avatar = w.avatar()->getWorldPosition();
                const WorldPoint spot = w.spot();
                const int npc = w.npc(5, 31, avatar.x - spot.x, avatar.y - spot.y + 95, NPCFlag::BornHostile);
                auto* daemon = dynamic_cast<DaemonCombatant*>(combatSystem ? combatSystem->getCombatant(npc) : nullptr);
                if (!daemon) {
                    ADD_FAILURE() << "no daemon for NPC " << npc;
                    return;
                }
                combatSystem->update(0);
                daemon->setState(DaemonCombatant::Fighting);
                daemon->approachTarget(0, 0.0f, 0, false, false);
            }};
}

ClassCases dragon()
{
    ClassCases cases = met(DragonMovementController::ProcType, 10, 7);
    cases.states.push_back(dragonLandingOnItsPerch());
    return cases;
}

} // namespace

// The dragon (creature type 7) met over its perch: at the point it perches from (128 units above the
// perch item) it lands at once, and its landing clip plays on over the save.
StateCase dragonLandingOnItsPerch()
{
    return {"landing on its perch", [](CaseWorld& w) {
                Item* perch = w.place(DragonCombatant::PerchType);
                const int npc = w.npc(7, 10);
                if (!perch || npc == -1)
                    return;
                WorldPoint above = perch->getWorldPosition();
                above.z = static_cast<std::int16_t>(above.z + 128);
                npcData->moveNpc(npc, gameApp->currentMap->number, above);
                // It takes the perch at once, before the other dragon's search around its own home
                // (which reaches here) can.
                if (auto* dragon = combatSystem ? dynamic_cast<DragonCombatant*>(combatSystem->getCombatant(npc))
                                                : nullptr) {
                    dragon->initHome();
                    dragon->findPerch();
                }
            }};
}

std::vector<ClassCases> creatureCases()
{
    return {
        met(HumanoidMoveCon::ProcType, 0),
        met(BruteMoveCon::ProcType, 1),
        met(GoatMovementController::ProcType, 2),
        met(GoblinMovementController::ProcType, 3),
        met(GiantRatMovementController::ProcType, 4),
        met(SmallRatMovementController::ProcType, 5),
        met(BatMovementController::ProcType, 6),
        met(WolfMovementController::ProcType, 7),
        met(NPCMovementController::ProcType, 8),
        met(ButterflyMovementController::ProcType, 9),
        dragon(),
        met(SongbirdMovementController::ProcType, 11),
        met(SkeletonMoveCon::ProcType, 12),
        met(VultureMovementController::ProcType, 13),
        met(LicheMoveCon::ProcType, 14),
        met(ZombieMovementController::ProcType, 15),
        met(BlorpleMovementController::ProcType, 16),
        met(SpiderMovementController::ProcType, 17),
        met(SmallFishMovementController::ProcType, 18),
        met(ShipMovementController::ProcType, 19),
        met(PredatoryFishMovementController::ProcType, 21),
        met(GargoyleQueenSittingController::ProcType, 22),
        met(FishSchoolMovementController::ProcType, 23),
        met(SeaSerpentMovementController::ProcType, 24),
        met(CrustyMovementController::ProcType, 25),
        met(GhostMoveCon::ProcType, 26),
        met(SlasherMovementController::ProcType, 27, 6),
        met(CreeperPlantGrowingController::ProcType, 28),
        met(GargoyleWingedMovementController::ProcType, 29),
        met(GazerMovementController::ProcType, 30),
        {DaemonMovementController::ProcType,
         {{"met standing", [](CaseWorld& w) { w.npc(0, 31); }}, daemonWalkingAtTheAvatar()}},
        met(SilverWyvernSquirmController::ProcType, 32),
        met(ChestMimicMovementController::ProcType, 33),
        met(MagicDartMovementController::ProcType, 34, 55),
        met(DragonflyMovementController::ProcType, 35),
        met(SwanMovementController::ProcType, 36),
        met(ChickenMovementController::ProcType, 37),
        met(QOAnimCon::ProcType, 0),
        {FlyingMovementController::ProcType,
         {},
         "no movement type makes the flyers' base alone; its layer is saved and loaded within each flyer's case"},
    };
}

} // namespace roundtrip
