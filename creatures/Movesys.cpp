/*
 * Gives map items their movement controllers, either new ones chosen by a movement type number or
 * loaded ones found in the process table. createMovesys and attachMovementCon follow the same
 * path: find the item's FastAreaEntry, return a controller that is already there, prepare the
 * model, bind the controller to the item, and only then store it in the holder on the entry.
 * destroyMovementCon takes that holder off again. The work depends on currentItemStore, because an
 * item it does not own has no entry here.
 */
#include "creatures/Movesys.h"

#include "core/CrashBox.h"
#include "creatures/BlorpleMovementController.h"
#include "creatures/ChickenMovementController.h"
#include "creatures/GiantRatMovementController.h"
#include "creatures/GoatMovementController.h"
#include "creatures/SmallRatMovementController.h"
#include "creatures/SwanMovementController.h"
#include "creatures/AvatarMovementCon.h"
#include "creatures/DaemonMovementController.h"
#include "creatures/GazerMovementController.h"
#include "creatures/HumanoidMoveCon.h"
#include "creatures/MagicDartMovementController.h"
#include "motion/animation/AvatarAnimCon.h"
#include "creatures/NPCMovementController.h"
#include "creatures/ShipMovementController.h"
#include "creatures/SpiderMovementController.h"
#include "creatures/WolfMovementController.h"
#include "creatures/ZombieMovementController.h"
#include "creatures/flying/DragonMovementController.h"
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
#include "core/ProcessTable.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/animation/ElementModel.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/ItemMovementBody.h"
#include "motion/movement/MovementCon.h"
#include "motion/movement/QOMovementCon.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/NpcRecords.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

#include <memory>
#include <utility>

namespace movesys {

// The index is the movement type and has to agree with the cases of makeController: 34 names
// MagicDartMovementController here and creates one there. A new type needs an entry in both
// places.
constexpr const char* controllerNames[movesysTypeCount] = {
    "HumanoidMoveCon",
    "BruteMoveCon",
    "GoatMovementController",
    "GoblinMovementController",
    "GiantRatMovementController",
    "SmallRatMovementController",
    "BatMovementController",
    "WolfMovementController",
    "NPCMovementController",
    "ButterflyMovementController",
    "DragonMovementController",
    "SongbirdMovementController",
    "SkeletonMoveCon",
    "VultureMovementController",
    "LicheMoveCon",
    "ZombieMovementController",
    "BlorpleMovementController",
    "SpiderMovementController",
    "SmallFishMovementController",
    "ShipMovementController",
    "AvatarMovementCon",
    "PredatoryFishMovementController",
    "GargoyleQueenSittingController",
    "FishSchoolMovementController",
    "SeaSerpentMovementController",
    "CrustyMovementController",
    "GhostMoveCon",
    "SlasherMovementController",
    "CreeperPlantGrowingController",
    "GargoyleWingedMovementController",
    "GazerMovementController",
    "DaemonMovementController",
    "SilverWyvernSquirmController",
    "ChestMimicMovementController",
    "MagicDartMovementController",
    "DragonflyMovementController",
    "SwanMovementController",
    "ChickenMovementController",
};
constexpr int AvatarMovementType = 20;
constexpr std::uint32_t LoiterSoundsFlag = 0x100;
// An NPC body of this type never plays loiter sounds.
constexpr int SilentLoiterer = 269;

FastAreaEntry* entryOf(Item* item)
{
    // Null covers an item that is not live, a missing current store and an item of another store.
    // A non-null result therefore also proves that currentItemStore is set.
    return Item::isLive(item) && currentItemStore && currentItemStore->ownsRecord(item)
               ? currentItemStore->getFastAreaEntry(item)
               : nullptr;
}

// A live animation controller of the item that animates no model: one a load rebuilt before the
// item's Element was made again. Null when there is none.
QOAnimCon* unboundAnimController(Item* item)
{
    // The whole table is scanned and the first match wins; terminated controllers still in it are
    // passed over.
    for (int pid = 0; pid < ProcessTable::SlotCount; ++pid) {
        auto* controller = dynamic_cast<QOAnimCon*>(getProcess(pid));
        if (controller && !controller->hasFlag(Process::FlagTerminated) && !controller->getModel() &&
            controller->getModelItem() == item)
            return controller;
    }
    return nullptr;
}

// The item's Element, built now when the entry has none yet, with its animation controller: the
// item's loaded one when there is one, else a new one (the avatar's own kind for its movement type).
void prepareModel(Item* item, int movementType)
{
    // Relies on the caller having got an entry from entryOf, which means currentItemStore is not
    // null. The entry is fetched after ensureElement so that an Element built by that call is
    // seen.
    currentItemStore->ensureElement(item);
    FastAreaEntry* entry = entryOf(item);
    if (!entry || !entry->element || entry->element->animController)
        return;
    // The loaded controller gets the first chance to attach itself. The checks below look at
    // animController again, so a new one is made only if it is still empty.
    if (QOAnimCon* loaded = unboundAnimController(item))
        loaded->postLoad();
    if (!entry->element->animController && movementType == AvatarMovementType) {
        auto* controller = new AvatarAnimCon;
        controller->attachModel(&ElementModel::of(*entry->element));
        entry->element->animController = controller;
    }
    if (!entry->element->animController)
        createAnimController(*entry->element);
    // A model already drawn missed the view's switch: its poses apply from now.
    if (!(entry->element->flags & Element::FlagOffScreen))
        switchElementAnimation(*entry->element, true);
}

// Binds the item to a new controller, or to a loaded one keeping its recorded motion.
bool bind(QOMovementCon* controller, Item* item, bool loaded)
{
    // Ownership of the body passes to the controller in either call. If binding fails the map is
    // not set, and the caller deals with the controller: createMovesys terminates it,
    // attachMovementCon leaves it.
    auto body = std::make_unique<ItemMovementBody>(item);
    if (!(loaded ? controller->rebindOwnedItem(std::move(body)) : controller->setOwnedItem(std::move(body))))
        return false;
    controller->setMapToCurrent();
    return true;
}

// The entry's holder, made when it has none.
MovementCon* holderFor(FastAreaEntry& entry, Item* item)
{
    // The cast holds as long as nothing but a MovementCon is put in entry.controller. An existing
    // holder is reused with its item and map refreshed, so an entry has one holder at a time.
    auto* holder = static_cast<MovementCon*>(entry.controller);
    if (!holder) {
        holder = new MovementCon;
        entry.controller = holder;
    }
    holder->item = ItemHandle(item);
    holder->map = currentItemStore ? currentItemStore->getMapNumber() : -1;
    return holder;
}

// The caller has to bind the new controller or terminate it. A number without a case gets the
// common QOMovementCon rather than null, so createMovesys checks the range beforehand.
QOMovementCon* makeController(int movementType)
{
    switch (movementType) {
    case 0:
        return new HumanoidMoveCon;
    case 1:
        return new BruteMoveCon;
    case 2:
        return new GoatMovementController;
    case 3:
        return new GoblinMovementController;
    case 4:
        return new GiantRatMovementController;
    case 5:
        return new SmallRatMovementController;
    case 6:
        return new BatMovementController;
    case 7:
        return new WolfMovementController;
    case 8:
        return new NPCMovementController;
    case 9:
        return new ButterflyMovementController;
    case 10:
        return new DragonMovementController;
    case 11:
        return new SongbirdMovementController;
    case 12:
        return new SkeletonMoveCon;
    case 13:
        return new VultureMovementController;
    case 14:
        return new LicheMoveCon;
    case 16:
        return new BlorpleMovementController;
    case 19:
        return new ShipMovementController;
    case AvatarMovementType:
        return new AvatarMovementCon;
    case 15:
        return new ZombieMovementController;
    case 17:
        return new SpiderMovementController;
    case 18:
        return new SmallFishMovementController;
    case 21:
        return new PredatoryFishMovementController;
    case 22:
        return new GargoyleQueenSittingController;
    case 23:
        return new FishSchoolMovementController;
    case 24:
        return new SeaSerpentMovementController;
    case 25:
        return new CrustyMovementController;
    case 26:
        return new GhostMoveCon;
    case 27:
        return new SlasherMovementController;
    case 28:
        return new CreeperPlantGrowingController;
    case 29:
        return new GargoyleWingedMovementController;
    case 30:
        return new GazerMovementController;
    case 31:
        return new DaemonMovementController;
    case 32:
        return new SilverWyvernSquirmController;
    case 33:
        return new ChestMimicMovementController;
    case 34:
        return new MagicDartMovementController;
    case 35:
        return new DragonflyMovementController;
    case 36:
        return new SwanMovementController;
    case 37:
        return new ChickenMovementController;
    default:
        return new QOMovementCon;
    }
}

void setLoiterSounds(Item* item, int movementType)
{
    // The flag lives in the record for the item's NPC type, so the change reaches whatever uses
    // that record, not just this item. Movement types off the loitering list leave the flag as it
    // stands. NPC type 269 is tested first: with movement type 0, which is on the list, its flag
    // is still cleared.
    const int npc = item->type();
    if (npc < 0 || npc >= Type::npcTypeCount || !NpcRecords::record(npc))
        return;
    std::uint32_t flags = NpcRecords::secondFlags(npc);
    if (npc == SilentLoiterer)
        flags &= ~LoiterSoundsFlag;
    else if (isLoiteringMovementType(movementType))
        flags |= LoiterSoundsFlag;
    NpcRecords::setSecondFlags(npc, flags);
}

} // namespace movesys

const char* movesysClassName(int movementType)
{
    return movementType >= 0 && movementType < movesysTypeCount ? movesys::controllerNames[movementType] : nullptr;
}

bool isLoiteringMovementType(int movementType)
{
    // setLoiterSounds asks this when a controller is created. Kinship of classes plays no part:
    // 12, the SkeletonMoveCon, is listed and 14, the LicheMoveCon, is not.
    switch (movementType) {
    case 0: case 1: case 3: case 8: case 12: case 20: case 26: case 31:
        return true;
    default:
        return false;
    }
}

bool setItemFireFooted(Item* item, bool on)
{
    // The cast accepts HumanoidMoveCon and classes derived from it; an item with another
    // controller, or none, is left alone and gives false.
    auto* controller = dynamic_cast<HumanoidMoveCon*>(movementControllerOf(item));
    if (!controller)
        return false;
    controller->setFireFooted(on);
    return true;
}

QOMovementCon* createMovesys(int movementType, Item* item)
{
    FastAreaEntry* entry = movesys::entryOf(item);
    if (!entry) {
        logMessage("No fast area data to create movesys");
        return nullptr;
    }
    // An item that already has a controller keeps it, even when movementType asks for another
    // kind; a change of kind needs destroyMovementCon first.
    if (QOMovementCon* existing = movementControllerOf(item))
        return existing;
    // The model is prepared before the type is checked, so with -1 or a number out of range the
    // item can still get its Element and animation controller, just no movement.
    movesys::prepareModel(item, movementType);
    if (movementType == -1) {
        logMessage("Movesys set to NONE - tsk, tsk");
        return nullptr;
    }
    if (movementType < 0 || movementType >= movesysTypeCount) {
        logMessage("Movesys specified doesn't exist.");
        return nullptr;
    }
    // Types without a class of their own run the common controller (a loaded controller keeps
    // the name its class gives it, so the common one keeps its own).
    QOMovementCon* controller = movesys::makeController(movementType);
    controller->setDefaultTravelAnimations();
    // The holder is not touched until binding succeeds, so a failure leaves no pointer to the
    // terminated controller in it.
    if (!movesys::bind(controller, item, false)) {
        logMessage("Movesys: item %d cannot be bound", item->type());
        controller->terminate();
        return nullptr;
    }
    movesys::holderFor(*movesys::entryOf(item), item)->setController(controller);
    movesys::setLoiterSounds(item, movementType);
    return controller;
}

bool isMovementControllerProcType(int procType)
{
    // Both ends of a range count: 186, the MagicDartMovementController, is inside the pair 183 to
    // 186, and 187 is in none. attachMovementCon skips a process whose type is missing here, so a
    // new controller class needs its ProcType in the list or it cannot be found again after a
    // load.
    static constexpr std::pair<int, int> ranges[] = {
        {82, 97},   {102, 102}, {155, 156}, {164, 164}, {166, 168}, {170, 178},
        {183, 186}, {199, 201}, {211, 211},
    };
    for (const auto& [low, high] : ranges)
        if (procType >= low && procType <= high)
            return true;
    return false;
}

// Unlike createMovesys, this path itself sets neither the default travel animations nor the loiter
// flag.
QOMovementCon* attachMovementCon(Item* item)
{
    FastAreaEntry* entry = movesys::entryOf(item);
    if (!entry)
        return nullptr;
    if (QOMovementCon* existing = movementControllerOf(item))
        return existing;
    for (int pid = 0; pid < ProcessTable::SlotCount; ++pid) {
        Process* process = getProcess(pid);
        if (!process || !isMovementControllerProcType(process->getProcType()))
            continue;
        auto* controller = dynamic_cast<QOMovementCon*>(process);
        // Only a live controller that has no body yet, and whose recorded item is this one,
        // qualifies; one with a body is already bound.
        if (!controller || controller->hasFlag(Process::FlagTerminated) || controller->body() || controller->getItemRef().get() != item)
            continue;
        // prepareModel looks at the type only to give the avatar its own animation controller, so
        // -1 serves for the rest.
        movesys::prepareModel(item, dynamic_cast<AvatarMovementCon*>(controller) ? movesys::AvatarMovementType : -1);
        // A failed bind ends the search instead of trying later slots: the message below is logged
        // and the result is null.
        if (!movesys::bind(controller, item, true))
            break;
        movesys::holderFor(*movesys::entryOf(item), item)->setController(controller);
        // A running controller keeps its recorded times; only a suspended one is woken, unless its
        // character's activity paused it: the activity wakes it when it is due.
        if (controller->hasFlag(Process::FlagSuspended) && !controller->isPaused())
            controller->resume();
        return controller;
    }
    const Type* type = Type::get(item->type());
    logMessage("Can't find movement controller for search type %d!", type ? type->baseType : item->type());
    return nullptr;
}

void destroyMovementCon(Item* item)
{
    FastAreaEntry* entry = movesys::entryOf(item);
    if (!entry || !entry->controller)
        return;
    auto* holder = static_cast<MovementCon*>(entry->controller);
    // The entry lets go of the holder before terminate runs, so it does not point at a terminated
    // holder, and a later holderFor makes a new one.
    entry->controller = nullptr;
    holder->terminate();
}
