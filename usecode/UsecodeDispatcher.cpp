/*
 * Finds the handler for an item's event and calls it with the event's data. The small adapter
 * functions give the outside hooks one common path: sendUsecodeEvent looks up the item's type,
 * then dispatchUsecodeEvent checks the game mode, asks findUsecodeHandler and fills the arguments.
 * installUsecode sets the hooks and uninstallUsecode puts hooks back to null.
 */
#include "usecode/UsecodeDispatcher.h"

#include "motion/collision/CollisionWorld.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/ItemApproach.h"
#include "talk/GlobalFlags.h"
#include "usecode/HintManager.h"
#include "usecode/ItemMotion.h"
#include "usecode/ItemUsecodeHandlers.h"
#include "usecode/MechanismHooks.h"
#include "usecode/MeshAttachPoint.h"
#include "usecode/NpcWalks.h"
#include "usecode/SupportUsecodeHandlers.h"
#include "usecode/UsecodeTables.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"
#include "world/HintSink.h"
#include "world/ItemServices.h"
#include "world/UsecodeEventSink.h"

const UsecodeHandler defaultUsecodeHandlers[usecodeEvent::Count] = {
    usecodeNoop, nullptr, nullptr, defaultUseHandler, nullptr, nullptr, defaultDamageHandler, nullptr,
    nullptr,     nullptr, nullptr, nullptr,           nullptr, nullptr, nullptr,
};

namespace {

// Gets the number from the record's distance to record 0, which relies on the records lying in one
// array. A pointer outside it gives -1, and the base search is then skipped.
int typeNumber(const Type* type)
{
    const Type* first = Type::get(0);
    if (!first || type < first)
        return -1;
    const auto n = type - first;
    return n < Type::typeCount() ? static_cast<int>(n) : -1;
}

// The world's value travels as arg; the value field is 0.
void fromWorld(Item* item, int event, int value)
{
    sendUsecodeEvent(item, event, nullptr, value, 0);
}

// A contact the collision world announces as it ends: event 4 to the first item's type with the
// contact's value and 0.
void fromCollision(Item* first, Item* second, int value)
{
    sendUsecodeEvent(first, usecodeEvent::Contact, second, value, 0);
}

// A contact the item store reports after a move or placement: event 4 with its value and kind.
void fromItemContact(Item* first, Item* second, int value, int kind)
{
    sendUsecodeEvent(first, usecodeEvent::Contact, second, value, kind);
}

// The result is a fixed 0, so the caller learns nothing of what a handler did.
int fromItemOperation(Item* item, int event, Item* other, int value)
{
    sendUsecodeEvent(item, event, other, value, 0);
    return 0;
}

} // namespace

UsecodeHandler findUsecodeHandler(const Type* type, int event)
{
    if (!type || event < 0 || event >= usecodeEvent::Count)
        return nullptr;
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << event);
    // The bit must be tested before the table is read. Types share handler arrays, so a slot may
    // hold another type's handler, and the array ends at its group's highest event.
    if ((type->usecodeEvents & bit) && type->usecodeHandlers)
        return type->usecodeHandlers[event];
    int number = typeNumber(type);
    // Chains are free of loops after loading; the step bound guards records edited in place.
    for (int steps = Type::typeCount(); number >= 0 && steps > 0; --steps) {
        const Type* current = Type::get(number);
        const int base = current->baseType;
        // A type that is its own base is the root of its chain.
        if (base == number)
            break;
        const Type* baseType = Type::get(base);
        if (!baseType)
            break;
        // The nearest base that registered the event settles the search, even if a further base
        // has a handler too.
        if (baseType->usecodeEvents & bit)
            return baseType->usecodeHandlers ? baseType->usecodeHandlers[event] : nullptr;
        number = base;
    }
    // An event that no type in the chain registered ends here: use (3) gets the default use
    // handler, contact (4) gets null and is dropped by the caller.
    return defaultUsecodeHandlers[event];
}

void dispatchUsecodeEvent(const Type* type, int event, Item* item, Item* other, int arg, int value)
{
    const UsecodeWorld* world = usecodeWorld();
    if (!world || world->gameMode() == 0)
        return;
    const UsecodeHandler handler = findUsecodeHandler(type, event);
    if (!handler)
        return;
    UsecodeArgs args;
    args.item = item;
    if (other)
        args.other = other;
    args.arg = arg;
    args.value = value;
    handler(&args);
}

void sendUsecodeEvent(Item* item, int event, Item* other, int arg, int value)
{
    if (item)
        dispatchUsecodeEvent(Type::get(item->type()), event, item, other, arg, value);
}

void installUsecode()
{
    bindGlobalFlags(nullptr);
    Type::setUsecodeTableBuilder(buildUsecodeTables);
    UsecodeEventSink::setHandler(fromWorld);
    HintSink::addItem = [](Item* item) {
        if (hintManager)
            hintManager->addItem(item);
    };
    CollisionWorld::setContactEventHandler(fromCollision);
    UsecodeEventSink::setContactHandler(fromItemContact);
    ItemServices::get().dispatchEvent = fromItemOperation;
    installSupportUsecode();
    installMechanismUsecode();
    npcwalk::registerCallbacks();
    activityFastAreaCell = isFastAreaCell;
    // The caller's point is written only when the attach point is found.
    activityAttachPoint = [](Item* item, int kind, Vector3& point) {
        const MeshAttachPoint found(item, kind, 0);
        if (found.isValid())
            point = found.getPosition();
        return found.isValid();
    };
}

void uninstallUsecode()
{
    CollisionWorld::setContactEventHandler(nullptr);
    UsecodeEventSink::setContactHandler(nullptr);
    ItemServices::get().dispatchEvent = nullptr;
    UsecodeEventSink::setHandler(nullptr);
    HintSink::addItem = nullptr;
    Type::setUsecodeTableBuilder(nullptr);
    activityFastAreaCell = nullptr;
    activityAttachPoint = nullptr;
}
