/*
 * Turns use and trigger signals on doors and gates into opening and closing processes. The use
 * handler deals with locks, keys, messages and triggers, then sends the item a signal; the signal
 * handler records the closed angle, starts the turning process, runs the automatic timer and
 * passes the signal to the other wing. Both share state kept on the item itself: its open and
 * locked flags and the closed angle property. The geometry helpers derive the hinge, the angle and
 * the place of the partner wing from the item's type and orientation.
 */
#include "usecode/DoorUsecode.h"

#include "scene/Element.h"
#include "talk/LineTranslation.h"
#include "usecode/AutomaticDoorTimer.h"
#include "usecode/CloseDoorUsecode.h"
#include "usecode/ItemMessage.h"
#include "usecode/OpenDoorUsecode.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"
#include "world/Type.h"

#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace door {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float twoPi = 2.0f * pi;

// One type number and how it turns. The speeds follow from the time for a quarter turn of pi / 2:
// pi / 2000 per ms takes 1000 ms, pi / 6000 takes 3000 ms and pi / 8000 takes 4000 ms.
struct HingeRow {
    int type;
    Hinge hinge;
};

// Exact types first, then the three base types.
constexpr std::array<HingeRow, 4> exactHinges{{
    {5104, {MinusZ, pi / 6000.0f}},
    {5105, {PlusZ, pi / 6000.0f}},
    {4700, {MinusZ, pi / 8000.0f}},
    {4701, {PlusZ, pi / 8000.0f}},
}};
constexpr std::array<HingeRow, 3> baseHinges{{
    {1096, {MinusZ, pi / 2000.0f}},
    {1097, {PlusZ, pi / 2000.0f}},
    {1098, {MinusY, pi / 2000.0f}},
}};

// Being listed here only changes the wording of the lock messages; the gates turn by the same
// hinge tables as doors.
constexpr std::array<int, 4> gateTypes{971, 974, 2659, 2720};

// The order inside a pair matters: pairSide gives the first member +1 and the second -1, which
// decides the side findPartner searches. That is why a pair such as 4198, 4197 must not be sorted.
constexpr std::array<std::array<int, 2>, 13> pairs{{
    {1096, 1097}, {5127, 5128}, {5104, 5105}, {4978, 4979}, {3572, 3574}, {4700, 4701}, {4198, 4197},
    {4039, 4040}, {3012, 3013}, {2260, 2261}, {2254, 2255}, {2156, 2155}, {1990, 4098},
}};

constexpr const char* fixedMessage =
    "Doors that have their fixed flag set will not work properly.  Edit this door's properties and unselect the "
    "fixed flag.";

float fold(float angle)
{
    // fmod keeps the sign of its input, so a negative remainder is lifted by a full turn: -pi / 2
    // becomes 3 pi / 2.
    angle = std::fmod(angle, twoPi);
    return angle < 0.0f ? angle + twoPi : angle;
}

// The first member of a pair (+1) or the second (-1); 0 outside the pairs.
int pairSide(int type)
{
    for (const auto& pair : pairs) {
        if (pair[0] == type)
            return 1;
        if (pair[1] == type)
            return -1;
    }
    return 0;
}

// Both bits must be set; an item that is only dormant or only dying does not count as disappeared.
bool isDisappeared(const Item* item)
{
    constexpr std::uint32_t gone = Item::flagDormant | Item::flagDying;
    return (item->flags() & gone) == gone;
}

} // namespace

// The exact rows are searched first so that their slower speeds win over a base type found further
// along the type's chain. A type that matches neither table comes back with speed 0.
Hinge hingeOf(const Item* door)
{
    const int type = door->type();
    for (const HingeRow& row : exactHinges)
        if (row.type == type)
            return row.hinge;
    Hinge found{MinusZ, 0.0f};
    Type::findInChain(type, [&](const Type& t) {
        // The type's number is its distance from type 0, which relies on the types lying in one
        // contiguous array.
        const int number = static_cast<int>(&t - Type::get(0));
        for (const HingeRow& row : baseHinges)
            if (row.type == number) {
                found = row.hinge;
                return true;
            }
        return false;
    });
    return found;
}

// The axis codes come in pairs of opposite sign, so flipping the lowest bit reverses the turn. A
// plain 1096 door opens about code 5 (-z) and, once open, closes about 5 ^ 1 = 4 (+z). With both
// the mirrored and the open flag set, the two reversals cancel and it stays 5.
int turningAxis(const Item* door)
{
    const int axis = hingeOf(door).axis;
    const bool mirrored = (door->flags() & flagMirrored) != 0;
    const bool open = (door->flags() & flagOpen) != 0;
    return mirrored != open ? (axis ^ 1) : axis;
}

// Half the code picks the axis and an odd code makes it negative: 3 gives 3 / 2 = 1, so y, and a
// sign of -1, hence (0, -1, 0).
Vector3 axisVector(int axis)
{
    const float sign = (axis & 1) ? -1.0f : 1.0f;
    switch (axis / 2) {
    case 0:
        return Vector3(sign, 0.0f, 0.0f);
    case 1:
        return Vector3(0.0f, sign, 0.0f);
    default:
        return Vector3(0.0f, 0.0f, sign);
    }
}

bool isGate(int type)
{
    for (int gate : gateTypes)
        if (gate == type)
            return true;
    return false;
}

int partnerType(int type)
{
    for (const auto& pair : pairs) {
        if (pair[0] == type)
            return pair[1];
        if (pair[1] == type)
            return pair[0];
    }
    return -1;
}

// Only the axis line counts, not its sign: codes 4 and 5 both read the z angle. getEuler fills its
// results in the order z, x, y, so the variables must stay in that order.
float currentAngle(const Item* door, int axis)
{
    const UsecodeWorld* world = usecodeWorld();
    if (!world)
        return 0.0f;
    float ez = 0.0f;
    float ex = 0.0f;
    float ey = 0.0f;
    world->orientation(door).getEuler(ez, ex, ey);
    switch (axis / 2) {
    case 0:
        return fold(ex);
    case 1:
        return fold(ey);
    default:
        return fold(ez);
    }
}

// The 10 added when recording keeps an angle of 0 apart from an unrecorded property, since it is
// stored as the bits of 10.0. With nothing recorded the result is -10, so check the property
// first, as findPartner does.
float closedAngle(const Item* door)
{
    const UsecodeWorld* world = usecodeWorld();
    const std::int32_t bits = world ? world->getProperty(door, closedAngleProperty) : 0;
    return std::bit_cast<float>(bits) - 10.0f;
}

float width(const Item* door)
{
    const UsecodeWorld* world = usecodeWorld();
    const Element* model = world ? world->element(door) : nullptr;
    if (!model)
        return 0.0f;
    return (model->maximum.x - model->minimum.x) * world->scale(door).x;
}

// Works out where the other wing should stand when closed, two door widths along the door's closed
// direction, and takes the first fitting item there. A 1096 door of width 50 with closed angle 0
// looks 100 units along +x; a 1097 door with the same numbers looks along -x. The closed angle is
// used so that the search gives the same spot while the door stands open.
Item* findPartner(Item* door)
{
    UsecodeWorld* world = usecodeWorld();
    const int other = partnerType(door->type());
    if (!world || other < 0)
        return nullptr;
    // Before the first signal records the closed angle, the door stands at it.
    const bool recorded = world->getProperty(door, closedAngleProperty) != 0;
    float turn = -(recorded ? closedAngle(door) : currentAngle(door, hingeOf(door).axis));
    // The extra half turn reverses the direction and so cancels the side of -1 that 4701 has as
    // second member of its pair.
    if (door->type() == 4701)
        turn += pi;
    const float side = static_cast<float>(pairSide(door->type()));
    const Vector3 direction(side * std::cos(turn), side * std::sin(turn), 0.0f);
    // On the ground plane: the wings may stand on ground of different heights.
    Vector3 from = Vector3::fromPosition(world->position(door));
    from.z = 0.0f;
    const Vector3 expected = from + direction * (2.0f * width(door));
    std::vector<Item*> near;
    // The square only gathers candidates; the distance test below cuts them down to those within
    // 32 units of the expected spot.
    world->collectInSquare(expected, 32.0f, near, 255);
    for (Item* candidate : near) {
        if (candidate == door || candidate->type() != other || isDisappeared(candidate))
            continue;
        Vector3 at = Vector3::fromPosition(world->position(candidate));
        at.z = 0.0f;
        if ((at - expected).length() > 32.0f)
            continue;
        Vector3 toward = at - from;
        toward.normalize();
        // Both vectors have length 1, so the dot product is the cosine of the angle between them:
        // 0.5 lets the wing lie up to 60 degrees off the expected direction.
        const float dot = toward.dot(direction);
        if (dot >= 0.5f && dot <= 1.0f)
            return candidate;
    }
    return nullptr;
}

bool isMoving(const Item* door)
{
    return findItemProcess(door, OpenDoorUsecode::type) || findItemProcess(door, CloseDoorUsecode::type);
}

void say(Item* door, int number, const char* english, int seconds)
{
    const auto line = translateLineByNumber(number, english);
    showItemMessage(door, nullptr, line ? line->getText() : english, seconds, true);
}

} // namespace door

namespace {

// The door code passes 0 when a door opens or is refused as locked, and 1 when it closes. Without
// a trigger system nothing happens.
void runTrigger(Item* item, int which)
{
    if (triggerSystem)
        triggerSystem->triggerItem(item, which, 0);
}

void playSound(Item* item, const char* category)
{
    item->playSound(category, nullptr, 0);
}

// Unlocks the door (and its partner) with a key the user carries; false without one.
bool unlockWithKey(UsecodeWorld& world, Item* door, Item* user)
{
    // The key must carry the door's own tag; containers inside the user's belongings are searched
    // too. No user means no key.
    Item* key = user ? world.findContentDeep(user, door::keyBaseType, door->tag()) : nullptr;
    if (!key)
        return false;
    const bool gate = door::isGate(door->type());
    // The partner is unlocked along with the door, so one key serves both wings, and the message
    // changes to the plural.
    if (Item* partner = door::findPartner(door)) {
        partner->setFlags(partner->flags() & ~door::flagLocked);
        gate ? door::say(door, 3, "You unlock the gates.", 2) : door::say(door, 4, "You unlock the doors.", 2);
    } else {
        gate ? door::say(door, 5, "You unlock the gate.", 2) : door::say(door, 6, "You unlock the door.", 2);
    }
    door->setFlags(door->flags() & ~door::flagLocked);
    // Read before the key is destroyed, since its flags cannot be relied on afterwards; the
    // refresh has to follow the destruction so that the container is redrawn without the key.
    const bool contained = (key->flags() & Item::flagContained) != 0;
    world.destroyItem(key);
    if (contained)
        world.refreshContainerGumps();
    return true;
}

} // namespace

// Chooses between closing, refusing and opening, and leaves the turning to the signal handler. A
// use during a turn is ignored. The lock is tested only on a closed door, so an open one closes
// even with its locked flag set.
void doorUseHandler(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* item = args->item.get();
    if (!world || !Item::isLive(item) || door::isMoving(item))
        return;
    if (item->flags() & door::flagOpen) {
        // The code and the partner bit travel in one argument: close with partner is 1 | 0x8000 =
        // 0x8001, which the signal handler splits again.
        sendUsecodeEvent(item, usecodeEvent::Trigger, nullptr, door::codeClose | door::withPartner, 0);
        runTrigger(item, 1);
        return;
    }
    if ((item->flags() & door::flagLocked) && !unlockWithKey(*world, item, args->other.get())) {
        playSound(item, "Reserved 0");
        runTrigger(item, 0);
        if (door::isGate(item->type()))
            door::say(item, 0, "The gate is locked.", 2);
        else
            door::say(item, 1, "The door is locked.", 2);
        return;
    }
    sendUsecodeEvent(item, usecodeEvent::Trigger, nullptr, door::codeOpen | door::withPartner, 0);
    runTrigger(item, 0);
}

void doorSignalHandler(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* item = args->item.get();
    if (!world || !Item::isLive(item) || !world->isShown(item))
        return;
    const bool withPartner = (args->arg & door::withPartner) != 0;
    const int code = args->arg & ~door::withPartner;

    // Has to come before any turning process starts, because the current angle is the closed one
    // only until the door has moved. A recorded value lies at 10 or above, so it is never mistaken
    // for the 0 of an unrecorded door.
    if (world->getProperty(item, door::closedAngleProperty) == 0) {
        // Returning before the property is written keeps it at 0, so the next signal to a fixed
        // door shows the message again.
        if (item->flags() & door::flagFixed) {
            door::say(item, -1, door::fixedMessage, 4);
            return;
        }
        const float angle = door::currentAngle(item, door::hingeOf(item).axis);
        world->setProperty(item, door::closedAngleProperty, std::bit_cast<std::int32_t>(angle + 10.0f));
    }

    // Read once before a process is started and used again for the timer below, so that both
    // decisions rest on the same state.
    const bool open = (item->flags() & door::flagOpen) != 0;
    if (!door::isMoving(item)) {
        // A signal that asks for the state the door already has starts nothing; a toggle opens a
        // closed door and closes an open one.
        if ((code == door::codeOpen || code == door::codeToggle) && !open)
            new OpenDoorUsecode(*args);
        else if ((code == door::codeClose || code == door::codeToggle) && open)
            new CloseDoorUsecode(*args);
    }

    // The wing is kept apart from the partner because a close must stop the wing's timer even
    // while it is turning, whereas only a wing at rest is sent the signal.
    Item* wing = withPartner ? door::findPartner(item) : nullptr;
    Item* partner = wing && !door::isMoving(wing) ? wing : nullptr;
    // A close drops the pending automatic close on both wings. An open starts a timer unless one
    // already runs, and a toggle leaves the timers alone.
    if (code == door::codeClose) {
        if (wing)
            killItemProcesses(wing, AutomaticDoorTimer::type);
        killItemProcesses(item, AutomaticDoorTimer::type);
    } else if (code == door::codeOpen && !open && !findItemProcess(item, AutomaticDoorTimer::type)) {
        new AutomaticDoorTimer(item);
    }
    // The code goes on without the partner bit, otherwise the two wings would keep signalling each
    // other.
    if (partner)
        sendUsecodeEvent(partner, usecodeEvent::Trigger, nullptr, code, 0);
}
