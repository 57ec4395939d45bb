#include "creatures/Movesys.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/ItemMovementBody.h"
#include "motion/movement/QOMovementCon.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

#include <memory>

namespace {

FastAreaEntry* entryOf(Item* item)
{
    return Item::isLive(item) && currentItemStore && currentItemStore->ownsRecord(item)
               ? currentItemStore->getFastAreaEntry(item)
               : nullptr;
}

// A live animation controller of the item that animates no model: one a load rebuilt before the
// item's Element was made again. Null when there is none.
QOAnimCon* unboundAnimController(Item* item)
{
    for (int pid = 0; pid < ProcessTable::SlotCount; ++pid) {
        auto* controller = dynamic_cast<QOAnimCon*>(getProcess(pid));
        if (controller && !controller->hasFlag(Process::FlagTerminated) && !controller->getModel() &&
            controller->getModelItem() == item)
            return controller;
    }
    return nullptr;
}

// The item's Element, built now when the entry has none yet, with its animation controller: the
// item's loaded one when there is one, else a new one.
void prepareModel(Item* item)
{
    currentItemStore->ensureElement(item);
    FastAreaEntry* entry = entryOf(item);
    if (!entry || !entry->element || entry->element->animController)
        return;
    if (QOAnimCon* loaded = unboundAnimController(item))
        loaded->postLoad();
    if (!entry->element->animController)
        createAnimController(*entry->element);
    // A model already drawn missed the view's switch: its poses apply from now.
    if (!(entry->element->flags & Element::FlagOffScreen))
        switchElementAnimation(*entry->element, true);
}

// Binds the item to a new controller, or to a loaded one keeping its recorded motion.
bool bind(QOMovementCon* controller, Item* item, bool loaded)
{
    auto body = std::make_unique<ItemMovementBody>(item);
    if (!(loaded ? controller->rebindOwnedItem(std::move(body)) : controller->setOwnedItem(std::move(body))))
        return false;
    controller->setMapToCurrent();
    entryOf(item)->controller = controller;
    return true;
}

} // namespace

QOMovementCon* createMovesys(int movementType, Item* item)
{
    FastAreaEntry* entry = entryOf(item);
    if (!entry) {
        logMessage("No fast area data to create movesys");
        return nullptr;
    }
    if (entry->controller)
        return static_cast<QOMovementCon*>(entry->controller);
    prepareModel(item);
    if (movementType == -1) {
        logMessage("Movesys set to NONE - tsk, tsk");
        return nullptr;
    }
    if (movementType < 0 || movementType >= movesysTypeCount) {
        logMessage("Movesys specified doesn't exist.");
        return nullptr;
    }
    auto* controller = new QOMovementCon;
    controller->setDefaultTravelAnimations();
    if (!bind(controller, item, false)) {
        logMessage("Movesys: item %d cannot be bound", item->type());
        controller->terminate();
        return nullptr;
    }
    return controller;
}

QOMovementCon* attachMovementCon(Item* item)
{
    FastAreaEntry* entry = entryOf(item);
    if (!entry)
        return nullptr;
    if (entry->controller)
        return static_cast<QOMovementCon*>(entry->controller);
    for (int pid = 0; pid < ProcessTable::SlotCount; ++pid) {
        auto* controller = dynamic_cast<QOMovementCon*>(getProcess(pid));
        if (!controller || controller->hasFlag(Process::FlagTerminated) || controller->body() || controller->getItemRef().get() != item)
            continue;
        prepareModel(item);
        if (!bind(controller, item, true))
            break;
        // A running controller keeps its recorded times; only a suspended one is woken.
        if (controller->hasFlag(Process::FlagSuspended))
            controller->resume();
        return controller;
    }
    logMessage("Can't find movement controller for search type %d!", item->type());
    return nullptr;
}

void destroyMovementCon(Item* item)
{
    FastAreaEntry* entry = entryOf(item);
    if (!entry || !entry->controller)
        return;
    auto* controller = static_cast<QOMovementCon*>(entry->controller);
    entry->controller = nullptr;
    controller->terminate();
}
