/*
 * Applies one trigger command to one target item. runEggAction first handles appearing, vanished
 * targets, timed turns and the actions taken by runItemChangeAction, and then chooses by opcode.
 * Results that outlast a target go into the trigger system's registers (nearest item, target list,
 * tag) or into the current run's condition and conditionValue, where they build up from target to
 * target. Action 29 works in two stages: it notes the nearest target here, and turnTowardNearest
 * uses that note afterwards.
 */
#include "usecode/TriggerActions.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "talk/ConversationEntryState.h"
#include "usecode/AbsItemMover.h"
#include "usecode/AppearDisappear.h"
#include "usecode/FloatingItem.h"
#include "usecode/HintManager.h"
#include "usecode/ItemMover.h"
#include "usecode/ItemTranslucency.h"
#include "usecode/ItemTurner.h"
#include "usecode/PathEggFollower.h"
#include "usecode/TriggerEffects.h"
#include "usecode/TriggerItemActions.h"
#include "usecode/TriggerRun.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"
#include "world/Type.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace triggeractions {

constexpr std::uint32_t disappearedFlags = 0x40100;
constexpr int markerRadius = 1280;
constexpr int counterProperty = 60;
constexpr int translucencyProperty = 32;
constexpr int hintProperty = 83;
constexpr int footprintProperty = 76;

// Both bits must be set; an item with only one of them still counts as present. Script bits 0x8
// and 0x1000 together map to this mask in itemFlagsOfScriptBits.
bool disappeared(const Item* item)
{
    return (item->flags() & disappearedFlags) == disappearedFlags;
}

// Strict in both directions, so an equal value meets neither test.
bool compare(bool below, std::int64_t value, std::int64_t against)
{
    return below ? value < against : value > against;
}

// The range test comes first, so firstReport is asked only about opcodes 0 to 255.
void reportOnce(TriggerSystem& system, int opcode, const char* what)
{
    if (opcode >= 0 && opcode <= 255 && system.firstReport(opcode))
        logMessage("Trigger action %d: %s", opcode, what);
}

// Runs something nested inside the running script, its state kept aside meanwhile.
template <typename F> void nested(TriggerSystem& system, F&& body)
{
    // Push and pop have to stay paired around the call, or the outer script would go on with the
    // wrong registers.
    system.pushContext();
    body();
    system.popContext();
}

// Puts the target at the point: an NPC through its movement controller, facing the orientation's
// turn plus a half turn; another item (or an NPC without a controller) into the cell there. fit:
// only where it fits.
bool relocate(UsecodeWorld& world, Item* target, const WorldPoint& point, const Quaternion& orientation, bool fit)
{
    // World units a marker may stand below the ground the body finds there.
    constexpr float groundTolerance = 20.0f;
    // An NPC's item type doubles as its NPC number, so only types below npcTypeCount are looked up
    // for a controller.
    QOMovementCon* body = target->type() < Type::npcTypeCount ? QOMovementCon::controllerOf(ItemHandle(target)) : nullptr;
    if (!body)
        return world.place(target, point, orientation, fit);
    // place does the fit check itself through its last argument; on the controller's path it is
    // asked here, before anything moves, so a refusal leaves the body where it was.
    if (fit && !world.fitsAt(target, point))
        return false;
    const float turn = Vector3(0.0f, 1.0f, 0.0f).rotated(orientation).heading();
    return body->teleport(Vector3::fromPosition(point), turn + std::numbers::pi_v<float>, groundTolerance, false);
}

// Operand bits 4-15 are the marker's tag, bit 3 keeps the target's own height, bit 2 takes the
// marker's orientation and bits 0-1 choose the mode. 0x125 looks for tag 18, uses the marker's
// orientation and runs mode 1. Without a marker within the radius the target stays put.
void teleport(TriggerSystem& system, UsecodeWorld& world, int op, Item* target)
{
    const WorldPoint from = world.position(target);
    Item* marker =
        world.findItemOfTypeWithTag(world.currentMap(), (op >> 4) & 0xFFF, TriggerRun::destinationMarkerType, from, markerRadius);
    if (!marker)
        return;
    WorldPoint point = world.position(marker);
    if (op & 8)
        point.z = from.z;
    const Quaternion orientation = (op & 4) ? world.orientation(marker) : world.orientation(target);
    switch (op & 3) {
    case 1:
        // Mode 1 makes a single attempt and answers a failure by triggering the target itself.
        if (!relocate(world, target, point, orientation, true))
            system.triggerItem(target, 3, 0);
        return;
    case 2: {
        if (relocate(world, target, point, orientation, true))
            return;
        static constexpr int directions[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        // Up to 40 further tries: five distances with eight directions each, the axes before the
        // diagonals. The first spot that takes the target ends the search; if none does, it stays
        // where it was.
        for (int distance = 5; distance <= 25; distance += 5) {
            for (const auto& d : directions) {
                const WorldPoint near(point.x + d[0] * distance, point.y + d[1] * distance, point.z);
                if (relocate(world, target, near, orientation, true))
                    return;
            }
        }
        return;
    }
    default:
        // Modes 0 and 3 move the target without asking whether it fits.
        relocate(world, target, point, orientation, false);
        return;
    }
}

// Operand bits 0-7 are the amount, bits 8-10 the kind, bit 11 means healing and bits 12-15 are the
// damage type. 0x2314 deals 20 points of type 2, which is damage bit 4, with kind 3.
void damage(TriggerSystem& system, UsecodeWorld& world, int op, Item* target)
{
    const int index = (op >> 12) & 0xF;
    // Types 0 to 10 are accepted; 11 to 15 also fit in the four bits and are turned away before a
    // damage bit is formed.
    if (index > 10) {
        reportOnce(system, 80, "damage type outside the table: ignored");
        return;
    }
    const int amount = op & 0xFF;
    const std::uint32_t damageBit = 1u << index;
    Item* trigger = system.registers().triggerItem.get();
    if (target->type() < Type::npcTypeCount) {
        NPCRecord* npc = getNpcRecord(target->type());
        if (op & 0x800) {
            npc->heal(amount);
            return;
        }
        const Vector3 source = trigger ? Vector3::fromPosition(world.position(trigger)) : Vector3::zero;
        const int kind = (op & 0x100 ? 1 : 0) + (op & 0x200 ? 2 : 0) + (op & 0x400 ? 4 : 0);
        // An attacker's number is passed on only when the trigger item is an NPC and bit 8 is
        // clear; otherwise the NPC receives -1.
        const bool npcAttacker = trigger && trigger->type() < Type::npcTypeCount && !(op & 0x100);
        npc->receiveDamage(amount, source, kind, damageBit, npcAttacker ? trigger->type() : -1);
        return;
    }
    // Healing applies to NPCs only, so for other items bit 11 makes the action do nothing.
    if (!(op & 0x800))
        sendUsecodeEvent(target, usecodeEvent::Damage, (op & 0x100) ? nullptr : trigger, std::min(amount, 255),
                         static_cast<std::int32_t>(damageBit));
}

constexpr int spellPointType = 1782;

// Action 73: the target casts at a new spell target point on the marker tagged bits 7-15 (at
// itself without one); action 89: the trigger item casts at the target. Bit 6 ends the caster's
// active spell of the number instead.
void spell(TriggerSystem& system, UsecodeWorld& world, int opcode, int op, Item* target)
{
    Item* caster = opcode == 73 ? target : system.registers().triggerItem.get();
    if (!caster)
        return;
    // For action 73 an operand of 0x385 is spell 5 at the marker tagged 7: the low six bits give
    // 5, bit 6 is clear and the bits from 7 up give 7.
    const int number = op & 0x3F;
    if (op & 0x40) {
        world.endSpell(caster, number);
        return;
    }
    Item* aim = target;
    if (opcode == 73) {
        // Remains the aim both when no marker is found and when the spell point cannot be created.
        aim = caster;
        if (Item* marker = world.findItemOfTypeWithTag(world.currentMap(), (op >> 7) & 0x1FF,
                                                       TriggerRun::destinationMarkerType, world.position(target),
                                                       markerRadius))
            if (Item* point = world.createItem(spellPointType, world.position(marker), world.orientation(marker), 0))
                aim = point;
    }
    // Action 89 passes 1 whatever the type of its caster; action 73 does so only for an NPC.
    const bool npcCaster = opcode == 89 || caster->type() < Type::npcTypeCount;
    world.castSpell(caster, number, aim, npcCaster ? 1 : 0, -1, 0);
}

// Actions 64, 85, 86 and 93 on an NPC's item.
void npcAction(UsecodeWorld& world, int opcode, int op, Item* target)
{
    NPCRecord* npc = getNpcRecord(target->type());
    if (!npc)
        return;
    switch (opcode) {
    case 64:
        // Bits 0-6 are the activity and the bits above them its argument, so 0x185 sets activity 5
        // with argument 3. Activity 0 clears the schedule mark instead of setting it.
        npc->activityType = static_cast<std::uint16_t>(op & 0x7F);
        npc->activityArg = static_cast<std::int16_t>(op >> 7);
        if (op & 0x7F)
            npc->stateFlags |= NPCStateFlag::ScheduleDirty;
        else
            npc->stateFlags &= ~NPCStateFlag::ScheduleDirty;
        return;
    case 85: {
        // Bit 15 clear: the creature carrying the key as tag; set: the nearest item of the key's type.
        Item* foe = op == 0 ? world.avatar() : world.findNearestCreature(target, op & 0x7FFF, !(op & 0x8000), 65);
        if (foe)
            world.makeHostile(target, foe);
        return;
    }
    case 86: {
        if (!world.isShown(target))
            return;
        Item* toward = op == 0 ? world.avatar() : world.findNearestCreature(target, op, true, 2);
        if (toward)
            world.turnToward(target, toward);
        return;
    }
    case 93:
        // Both bits are applied on every call, so operand 0 ends passiveness and invulnerability
        // together; to change one of them a script has to repeat the other's present state.
        if (op & 1) {
            npc->stateFlags |= NPCStateFlag::Passive;
            world.setEngaged(target, false);
        } else {
            npc->stateFlags &= ~NPCStateFlag::Passive;
            world.setEngaged(target, true);
        }
        npc->flags = (op & 2) ? npc->flags | NPCFlag::Invulnerable : npc->flags & ~NPCFlag::Invulnerable;
        return;
    default:
        return;
    }
}

// Keeps a random sample when more targets come than the list holds. With capacity 2 the third
// target draws 0, 1 or 2 and replaces an entry on 0 or 1, so each of the three stays with a chance
// of 2 in 3. This relies on listSeen counting from zero for a new list.
void addToList(TriggerSystem::Registers& r, Item* target)
{
    ++r.listSeen;
    if (static_cast<int>(r.targets.size()) < r.listCapacity) {
        r.targets.emplace_back(target);
        return;
    }
    const int slot = randomBelow(r.listSeen);
    if (slot < static_cast<int>(r.targets.size()))
        r.targets[static_cast<std::size_t>(slot)] = target;
}

} // namespace triggeractions

// The two layouts differ by more than a shift, so the bits go through a table: 0x21 becomes 0x402.
// Script bits without a row, such as 0x10, are dropped silently.
unsigned itemFlagsOfScriptBits(unsigned bits)
{
    static constexpr unsigned table[][2] = {
        {0x1, 0x2},       {0x2, 0x40},      {0x4, 0x8},       {0x8, 0x100},     {0x20, 0x400},
        {0x100, 0x4000},  {0x200, 0x8000},  {0x400, 0x10000}, {0x800, 0x20000}, {0x1000, 0x40000},
    };
    unsigned flags = 0;
    for (const auto& row : table) {
        if (bits & row[0])
            flags |= row[1];
    }
    return flags;
}

void turnTowardNearest(TriggerSystem& system, int operand)
{
    TriggerSystem::Registers& r = system.registers();
    Item* trigger = r.triggerItem.get();
    UsecodeWorld* world = usecodeWorld();
    if (!trigger || !world || !r.nearest.get())
        return;
    // The remainder keeps the sign of its operand in C++, hence the added 360: -90 becomes 270.
    const auto fold = [](int degrees) { return ((degrees % 360) + 360) % 360; };
    const float radians = static_cast<float>(180.0 / 3.14159265358979);
    const int wanted = fold((operand & 0x1FF) + static_cast<int>(std::lround(r.nearestBearing * radians)));
    const int current = fold(static_cast<int>(std::lround(Vector3(0.0f, 1.0f, 0.0f).rotated(world->orientation(trigger)).heading() * radians)));
    const int d = fold(wanted - current);
    // Takes the shorter way round, with 0x200 marking the opposite direction. From 10 to 350
    // degrees the difference is 340, which becomes 20 with the mark; exactly 180 stays unmarked.
    const int turn = d > 180 ? (360 - d) | 0x200 : d;
    // A turner still at work is ended first, so that two of them do not drive the same item.
    killItemProcesses(trigger, ItemTurner::type);
    new ItemTurner(static_cast<std::uint32_t>(turn | (operand & 0xF800)), trigger, 0);
}

void runEggAction(TriggerSystem& system, int opcode, int operand, Item* target)
{
    UsecodeWorld* world = usecodeWorld();
    TriggerRun* run = system.currentRun();
    if (!world || !run || !target)
        return;
    TriggerSystem::Registers& r = system.registers();
    // Cutting to 16 bits keeps the shifts below free of sign bits: -1 becomes 0xFFFF, and op >> 4
    // is then 4095.
    const int op = operand & 0xFFFF;
    // Has to come before the test for vanished targets, which would otherwise drop the very items
    // that are to appear. Types 1111 and 5608 go on to the ordinary path.
    if ((opcode == 10 || opcode == 12) && target->type() != 1111 && target->type() != 5608) {
        appearStep(opcode, op, target);
        return;
    }
    if (triggeractions::disappeared(target) && !r.includeHidden)
        return;
    const bool isTrigger = target == r.triggerItem.get();
    // Bits 11-15 hold a duration; with one set the turn is spread over time by a process,
    // otherwise the action falls through to the steps below.
    if ((opcode == 34 || opcode == 36 || opcode == 37) && (op & 0xF800)) {
        new ItemTurner(static_cast<std::uint32_t>(op), target, opcode == 34 ? 0 : opcode == 36 ? 1 : 2);
        return;
    }
    // Has the first say: an opcode it reports as handled does not reach the switch.
    if (runItemChangeAction(system, *world, opcode, op, target))
        return;
    switch (opcode) {
    case 1:
        triggeractions::nested(system, [&] { sendUsecodeEvent(target, usecodeEvent::Trigger, nullptr, op, 0); });
        return;
    case 2:
        target->setTag(static_cast<std::uint16_t>(op));
        // The register mirrors the trigger item's tag, so both have to change together; action 87
        // does the same.
        if (isTrigger)
            r.tagRegister = static_cast<std::uint16_t>(op);
        return;
    case 3: {
        // Bits 0-3 index this table and the bits above are the value: 0x51 writes 5 into property
        // 16, which action 90 reads as the hit points of items that are not NPCs.
        static constexpr int properties[4] = {17, 16, 19, 83};
        const int selector = op & 0xF;
        if (selector > 3) {
            triggeractions::reportOnce(system, 3, "property selector outside the table: ignored");
            return;
        }
        world->setProperty(target, properties[selector], op >> 4);
        if (properties[selector] == triggeractions::hintProperty && (op >> 4) != 0 && hintManager)
            hintManager->addItem(target);
        return;
    }
    case 4:
        target->setType(static_cast<std::uint16_t>(op));
        return;
    case 6:
        target->setFlags(target->flags() | itemFlagsOfScriptBits(static_cast<unsigned>(op)));
        return;
    case 7:
        target->setFlags(target->flags() & ~itemFlagsOfScriptBits(static_cast<unsigned>(op)));
        return;
    case 8:
        target->setFlags(target->flags() ^ itemFlagsOfScriptBits(static_cast<unsigned>(op)));
        return;
    case 21:
        // Needed although vanished targets were filtered above, because includeHidden lets them
        // through.
        if (!triggeractions::disappeared(target))
            ++run->conditionValue;
        return;
    case 24:
        world->setProperty(target, triggeractions::counterProperty, op);
        return;
    case 25:
        world->setProperty(target, triggeractions::counterProperty, world->getProperty(target, triggeractions::counterProperty) + 1);
        return;
    case 26:
        // Once a target has met the test the rest are not compared, so the condition means that at
        // least one did. 0x51 asks for a counter below 5, 0x50 for one above 5.
        if (!run->condition)
            run->condition = triggeractions::compare(op & 1, world->getProperty(target, triggeractions::counterProperty), (op >> 4) & 0xFF);
        return;
    case 27:
        // The tag sits in bits 8-15; the mover still gets the whole operand. Without a marker
        // nothing moves.
        if (Item* marker = world->findItemOfTypeWithTag(world->currentMap(), op >> 8, TriggerRun::destinationMarkerType,
                                                        world->position(target), triggeractions::markerRadius))
            new ItemMover(static_cast<std::uint32_t>(op), target, marker);
        return;
    case 28:
        triggeractions::teleport(system, *world, op, target);
        return;
    case 29: {
        const Item* trigger = r.triggerItem.get();
        if (!trigger)
            return;
        const Vector3 d = world->wrapDelta(Vector3::fromPosition(world->position(target)),
                                           Vector3::fromPosition(world->position(trigger)));
        const float distance = d.length();
        // Among equally near targets the first one stays. nearestDistance must start out large
        // before the first target, or none is recorded.
        if (distance < r.nearestDistance) {
            r.nearest = target;
            r.nearestDistance = distance;
            // Measured from the positive y axis, the same axis turnTowardNearest rotates to find
            // the present heading: a delta along +y gives 0, one along -x a quarter turn.
            r.nearestBearing = std::atan2(-d.x, d.y);
        }
        return;
    }
    case 33:
        triggeractions::addToList(r, target);
        return;
    case 39: {
        const std::int32_t old = world->getProperty(target, triggeractions::counterProperty);
        // Only the low part is redrawn and bit 15 of the old counter survives: 0x8003 with a draw
        // of 7 becomes 0x8007. Operand 0 gives 0 without drawing.
        world->setProperty(target, triggeractions::counterProperty, (op ? randomBelow(op) : 0) | (old & 0x8000));
        return;
    }
    case 40:
        system.triggerItem(target, op & 3, 0);
        return;
    case 41:
        // One matching flag is enough here, while action 59 wants all of them. With no mapped bits
        // this test cannot succeed, but that of action 59 always does.
        if (target->flags() & itemFlagsOfScriptBits(static_cast<unsigned>(op & 0x1FFF)))
            run->condition = true;
        return;
    case 43:
        killItemProcesses(target, -1);
        return;
    case 45:
        // 0x4000 is the item flag behind script bit 0x100.
        if (!triggeractions::disappeared(target) && (target->flags() & 0x4000))
            ++run->conditionValue;
        return;
    case 59: {
        const unsigned wanted = itemFlagsOfScriptBits(static_cast<unsigned>(op & 0x1FFF));
        if ((target->flags() & wanted) == wanted)
            run->condition = true;
        return;
    }
    case 65:
        writeTranslucency(*world, target, op & 0xFF);
        return;
    case 67: {
        // Bit 15 turns the change into a decrease. The result is held within 0 to 255, so 240
        // raised by 32 ends at 255.
        const int level = world->getProperty(target, triggeractions::translucencyProperty) + ((op & 0x8000) ? -(op & 0xFF) : (op & 0xFF));
        writeTranslucency(*world, target, std::clamp(level, 0, 255));
        return;
    }
    case 69:
        if (!run->condition)
            run->condition = triggeractions::compare(op & 0x1000, world->getProperty(target, triggeractions::translucencyProperty), op & 0xFF);
        return;
    case 80:
        triggeractions::damage(system, *world, op, target);
        return;
    case 87: {
        if ((op & 0x8000) && !isTrigger)
            return;
        const int change = op & 0xFFF;
        // Stops at both ends instead of wrapping: tag 5 lowered by 10 gives 0, where the 16-bit
        // cast alone would give 65531.
        const int tag = (op & 0x4000) ? std::max(0, target->tag() - change) : std::min(0xFFFF, target->tag() + change);
        target->setTag(static_cast<std::uint16_t>(tag));
        if (isTrigger)
            r.tagRegister = static_cast<std::uint16_t>(tag);
        return;
    }
    case 90:
        if (!run->condition) {
            // NPCs keep their hit points in their record, other items in property 16.
            const int hitPoints = target->type() < Type::npcTypeCount ? getNpcRecord(target->type())->hitPoints
                                                                      : world->getProperty(target, 16);
            run->condition = triggeractions::compare(op & 0x1000, hitPoints, op & 0xFF);
        }
        return;
    case 48:
        // A shown target's text gumps close; with an operand the avatar talks to it, starting in
        // the operand's state.
        if (world->isShown(target)) {
            world->closeItemGumps(target);
            // The use is nested because it can start scripts of its own while this one is still
            // running.
            if (op != 0)
                startTalkWithEntryState(op, [&] { triggeractions::nested(system, [&] { target->use(world->avatar()); }); });
        }
        return;
    case 9:
    case 11:
        disappearStep(opcode, op, target, 0);
        return;
    case 73:
    case 89:
        triggeractions::spell(system, *world, opcode, op, target);
        return;
    case 46:
    case 84:
        new AbsItemMover(static_cast<std::uint32_t>(op), target, opcode == 84);
        return;
    case 56:
        new FloatingItem(static_cast<std::uint32_t>(op), target);
        return;
    case 57:
        new PathEggFollower(static_cast<std::uint32_t>(op), target);
        return;
    case 61:
        triggeractions::nested(system, [&] { runTriggerEffect(op, target); });
        return;
    case 74:
        world->setProperty(target, triggeractions::footprintProperty, 1);
        world->refileFootprint(target);
        return;
    case 64:
    case 85:
    case 86:
    case 93:
        // These actions read the item's type as an NPC number, so other items must not get
        // through.
        if (target->type() < Type::npcTypeCount)
            triggeractions::npcAction(*world, opcode, op, target);
        return;
    default:
        return;
    }
}
