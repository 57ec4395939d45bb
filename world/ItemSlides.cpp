// Items moved with collision sweeps: sweeps toward a pose with a bisection for the last free spot,
// slides, the support below and rider links, excluded pairs, and the body of a handle's item.
#include "world/ItemBodyOps.h"
#include "world/ItemHandle.h"

#include <cmath>

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "scene/Element.h"
#include "world/GameMap.h"
#include "world/GameMapContext.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/PhysicsBodySink.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

// Moves items against collision and ties an item to what lies below it. A handle's slide gets the
// item's body, sweeps it along the path and then places the item, while the sweeps on Item itself
// use only a body that already exists. Where the path is clear but the end pose does not fit, a
// halving search looks for a free spot on the way. Physics work goes through the hook table of
// ItemBodyOps::get(), and a missing hook gets a fixed answer. After getPhysicsBody the handle's
// item must be read again, since that call can send events that move or destroy it.
constexpr float DefaultFrameRate = 30.0f;
// This limit is a time in seconds, because a slide passes its duration as the fraction. A slide of
// 1/30 second starts with a step of about 0.0167, so one spot halfway is tested; at 0.02 second or
// less none is.
constexpr float SlideMinimumStep = 0.01f;
// The bisection of a pose sweep ends once its step, a fraction of the way, is no longer above this.
constexpr float PoseStepLimit = 0.01f;
constexpr float ProbeLimit = 128.0f;
// How far below a resting item its support may lie: the drop's fit search steps 2 units.
constexpr float SupportTouchDepth = 4.0f;
constexpr int PropertySupportReference = 79;

Vector3 toVector(const WorldPoint& p)
{
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

WorldPoint toPoint(const Vector3& v)
{
    return WorldPoint(v);
}

// Without a sweep hook the whole way counts as free: the answer is 1 and stop is the end point, so
// items can still move when no physics is installed.
float sweepBody(void* body, const Vector3& from, const Vector3& to, float margin, bool record, Vector3& stop)
{
    const ItemBodyOps& ops = ItemBodyOps::get();
    if (!ops.sweep) {
        stop = to;
        return 1.0f;
    }
    return ops.sweep(body, from, to, margin, record, stop);
}

// A missing hook counts as a fit, in line with sweepBody.
bool bodyFits(void* body, const Vector3& point, const Quaternion& orientation, bool fromCentre, bool record)
{
    const ItemBodyOps& ops = ItemBodyOps::get();
    return !ops.fitsAt || ops.fitsAt(body, point, orientation, fromCentre, record);
}

Element* elementOf(MapItemStore& store, Item* item)
{
    FastAreaEntry* entry = store.getFastAreaEntry(item);
    return entry ? entry->getElement(store, item) : nullptr;
}

// The Element of the item's entry in the current store as it is (none is made), or null.
Element* elementInCurrentStore(Item* item)
{
    // Ownership is checked before the lookup because the callers are Item methods, which are
    // handed no store and may run on an item that the current one does not own.
    MapItemStore* store = currentItemStore;
    FastAreaEntry* entry = store && store->ownsRecord(item) ? store->getFastAreaEntry(item) : nullptr;
    return entry ? entry->element : nullptr;
}

} // namespace

ItemBodyOps& ItemBodyOps::get()
{
    static ItemBodyOps ops;
    return ops;
}

// Null when the item is not live, its store is not shown or no entry exists after entering. The
// body attached to the element is copied into the entry first, so that the entry answers with the
// element's present body.
void* ItemHandle::getPhysicsBody() const
{
    Item* item = get();
    MapItemStore* store = itemStore();
    if (!Item::isLive(item) || !store || !store->isShown())
        return nullptr;
    store->getOrCreateFastAreaEntry(item);
    // Entering sends events that may move or destroy the item.
    item = get();
    FastAreaEntry* entry = Item::isLive(item) ? store->getFastAreaEntry(item) : nullptr;
    if (!entry)
        return nullptr;
    if (Element* element = entry->getElement(*store, item)) {
        PhysicsBodySink::attachItemBody(item, element);
        entry->body = element->collisionBody;
    }
    return entry->getPhysicsBody(item, false);
}

// True means the whole way is free, and target, pose and fraction stay as given; an item without
// the solid flag gets this answer untested. If the path is blocked, target and pose go back to the
// start. If only the end pose fails, spots in between are searched with the start orientation, and
// fraction becomes the part of its given value that was reached.
bool ItemHandle::sweepTo(Vector3& target, Quaternion& pose, float& fraction, bool fromCentre, float minStep,
                         bool recordContacts)
{
    Item* item = get();
    MapItemStore* store = itemStore();
    if (!Item::isLive(item) || !store)
        return false;
    if (!(item->flags() & Item::flagSolid))
        return true;
    void* body = getPhysicsBody();
    Element* element = body ? elementOf(*store, get()) : nullptr;
    if (!element)
        return false;
    const ItemBodyOps& ops = ItemBodyOps::get();
    // With fromCentre the start is the body's centre, so the caller's target must be a centre as
    // well; otherwise both are element positions.
    const Vector3 start = fromCentre && ops.centre ? ops.centre(body) : element->getPosition();
    const Quaternion startPose = element->getOrientation();
    Vector3 stop;
    const float free = sweepBody(body, start, target, 0.0f, recordContacts, stop);
    if (free >= 1.0f && bodyFits(body, target, pose, fromCentre, false))
        return true;
    const Vector3 wanted = target;
    const float whole = fraction;
    target = start;
    pose = startPose;
    if (free < 1.0f || !(whole > 0.0f))
        return false;
    fraction = 0.0f;
    float tried = whole / 2.0f;
    float step = whole / 2.0f;
    if (!(tried > minStep))
        return false;
    // With a fraction of 1 and a minStep of 0.1, the steps 0.5, 0.25 and 0.125 give one test each.
    // If all fit, 0.5, 0.75 and 0.875 are tried and 0.875 is kept.
    while (step > minStep) {
        const Vector3 point = start + (wanted - start) * (tried / whole);
        step /= 2.0f;
        if (bodyFits(body, point, startPose, fromCentre, false)) {
            target = point;
            fraction = tried;
            tried += step;
        } else {
            tried -= step;
        }
    }
    return false;
}

void* Item::findBody()
{
    Element* element = elementInCurrentStore(this);
    return element ? element->collisionBody : nullptr;
}

bool Item::sweepTo(const Vector3& target, Vector3& outPosition)
{
    Element* element = elementInCurrentStore(this);
    return element && sweepToPose(target, element->getOrientation(), outPosition);
}

// The outputs are written only when an item with a body is refused the target. After true they are
// untouched, and the caller goes on with its own target and orientation.
bool Item::sweepToPose(const Vector3& target, const Quaternion& orientation, Vector3& outPosition,
                       Quaternion* outOrientation)
{
    Element* element = elementInCurrentStore(this);
    void* body = element ? element->collisionBody : nullptr;
    if (!body)
        return false;
    const Vector3 start = element->getPosition();
    const Quaternion startPose = element->getOrientation();
    Vector3 reached = start;
    Quaternion reachedPose = startPose;
    const auto answer = [&] {
        outPosition = reached;
        if (outOrientation)
            *outOrientation = reachedPose;
        return false;
    };
    const ItemBodyOps& ops = ItemBodyOps::get();
    // A move no longer than the element's radius skips the sweep and rests on the fit test at the
    // target alone.
    if ((target - start).length() > element->radius) {
        // The body's volume moves by the same displacement from where its centre is.
        const Vector3 centre = ops.centre ? ops.centre(body) : start;
        Vector3 stop;
        if (sweepBody(body, centre, centre + (target - start), 0.0f, false, stop) < 1.0f)
            return answer();
    }
    if (bodyFits(body, target, orientation, false, false))
        return true;
    float t = 0.5f;
    float step = 0.5f;
    // Six spots are tested, as the step falls from 0.5 to 0.0078125 before the loop ends. If all
    // fit, the last has t = 0.984375, so a refused target is never reported as reached.
    do {
        const Vector3 point = start + (target - start) * t;
        Quaternion pose = Quaternion::sum(startPose, Quaternion::scaled(Quaternion::difference(orientation, startPose), t));
        // Opposite quaternions such as q and -q cancel out at t = 0.5, and a zero length cannot be
        // normalized.
        if (pose.length() == 0.0f)
            pose = startPose;
        else
            pose.normalize();
        step /= 2.0f;
        if (bodyFits(body, point, pose, false, false)) {
            reached = point;
            reachedPose = pose;
            t += step;
        } else {
            t -= step;
        }
    } while (step > PoseStepLimit);
    return answer();
}

bool ItemHandle::slideTo(const WorldPoint& target, float speed)
{
    Item* item = get();
    return item && !item->isCompact() && slideToWithOrientation(target, item->getOrientation(), speed, nullptr);
}

bool ItemHandle::slideToWithOrientation(const WorldPoint& target, const Quaternion& orientation, float speed,
                                        WorldPoint* outStop, bool fitTest)
{
    // A speed of -1 asks for a move within one frame and must escape the scaling, or the test
    // further down would miss it. Other speeds are per millisecond: 0.5 becomes 500 per second.
    if (speed != -1.0f)
        speed *= 1000.0f;
    Item* item = get();
    MapItemStore* store = itemStore();
    if (!Item::isLive(item) || !store || item->isCompact())
        return false;
    const Vector3 to = toVector(target);
    const float distance = (to - toVector(item->getWorldPosition())).length();
    if (speed == -1.0f) {
        // The rate is 16.16 fixed point: 1966080 / 65536 is 30 frames a second, so a distance of
        // 60 gives a speed of 1800 and a time of 1/30 second.
        const std::uint32_t* rate = store->getMap().context().frameRate;
        speed = distance * (rate ? static_cast<float>(*rate) / 65536.0f : DefaultFrameRate);
    }
    // An item already at its target gets speed 0 in the one-frame case, and the fixed time of 1
    // avoids a division by zero.
    float time = speed != 0.0f ? distance / speed : 1.0f;
    Vector3 reached = to;
    Quaternion pose = orientation;
    sweepTo(reached, pose, time, false, SlideMinimumStep, true);
    bool arrived = true;
    bool touched = false;
    if (void* body = getPhysicsBody()) {
        const ItemBodyOps& ops = ItemBodyOps::get();
        // Read after sweepTo, which records contacts too, so that touched reflects the second
        // sweep alone.
        const int before = ops.contactCount ? ops.contactCount(body) : 0;
        // The body's volume moves from where its centre is by the slide's displacement; the stop
        // point is given back as the item's position, as the target is.
        Element* element = get() ? elementOf(*store, get()) : nullptr;
        const Vector3 start = element ? element->getPosition() : reached;
        const Vector3 centre = ops.centre ? ops.centre(body) : start;
        Vector3 stop;
        sweepBody(body, centre, centre + (to - start), 1.0f, true, stop);
        // If the centre lies 10 above the position, a stop at height 35 becomes 25.
        stop = stop - (centre - start);
        touched = ops.contactCount && ops.contactCount(body) > before;
        if (outStop && stop.x != to.x && stop.y != to.y && stop.z != to.z) {
            *outStop = toPoint(stop);
            arrived = false;
        }
    }
    if (arrived)
        return place(target, orientation, fitTest);
    if (!touched)
        place(toPoint(reached), pose, false);
    return false;
}

bool ItemHandle::ignoreCollisionWith(ItemHandle other)
{
    void* a = getPhysicsBody();
    void* b = other.getPhysicsBody();
    // Released ahead of the checks, so the handle passed in is given up whether or not the pair is
    // registered.
    other.release();
    const ItemBodyOps& ops = ItemBodyOps::get();
    if (!a || !b || !ops.ignorePair)
        return false;
    ops.ignorePair(a, b);
    return true;
}

// Works only on an entry and element that already exist; it makes neither.
void ItemHandle::syncElementAndBody()
{
    Item* item = get();
    MapItemStore* store = itemStore();
    if (!Item::isLive(item) || !store)
        return;
    if (FastAreaEntry* entry = store->getFastAreaEntry(item); entry && entry->element)
        store->positionElement(item, *entry);
}

bool ItemHandle::attachToSupportBelow()
{
    Item* item = get();
    MapItemStore* store = itemStore();
    if (!Item::isLive(item) || !store)
        return false;
    const ItemBodyOps& ops = ItemBodyOps::get();
    Element* element = elementOf(*store, item);
    void* body = getPhysicsBody();
    std::int32_t reference = 0;
    if (element && body && ops.probeBelow) {
        // The stride is half the element's height but at least 1, so that a flat element still
        // advances. A height of 40 is probed at depths 1, 21, 41 and so on up to 121.
        const float half = std::max(1.0f, (element->maximum.z - element->minimum.z) / 2.0f);
        for (float depth = 1.0f; depth < ProbeLimit; depth += half) {
            Item* below = ops.probeBelow(body, depth);
            if (!below)
                continue;
            if (ops.addRider && ops.addRider(below, get())) {
                // The reader of the reference compares base types, so the base type is written.
                const Type* type = Type::get(below->type());
                const int base = type ? type->baseType : below->type();
                // The base type fills the high 16 bits and the tag the low ones: base type 5778
                // with tag 3 gives 378667011. The shift is done unsigned to stay clear of signed
                // overflow.
                reference = static_cast<std::int32_t>((static_cast<std::uint32_t>(base) << 16) | below->tag());
            }
            // The first item found ends the search even when it takes no rider, and the reference
            // then stays 0.
            break;
        }
    }
    // Written on failure too, so that 0 clears the reference to an earlier support.
    if ((item = get()))
        item->setProperty(PropertySupportReference, reference);
    return reference != 0;
}

bool ItemHandle::touchSupportBelow()
{
    Item* item = get();
    MapItemStore* store = itemStore();
    const ItemBodyOps& ops = ItemBodyOps::get();
    void* body = Item::isLive(item) && store ? getPhysicsBody() : nullptr;
    if (!body || !ops.touchSupport)
        return false;
    bool touched = false;
    for (float depth = 1.0f; depth <= SupportTouchDepth && !touched; depth += 1.0f)
        touched = ops.touchSupport(body, depth) != nullptr;
    // Placed again where it is, so that the contact pass announces the touch.
    if (touched && (item = get()))
        store->moveItem(item, item->getWorldPosition(), nullptr);
    return touched;
}

bool Item::canBePlacedAt(const WorldPoint& position, const Quaternion* orientation)
{
    if (!(flags() & flagSolid))
        return true;
    const ItemBodyOps& ops = ItemBodyOps::get();
    if (!ops.canPlace)
        return true;
    const Quaternion pose = orientation ? *orientation : getOrientation();
    // The check receives the appearance and not the item, so the item gives up its solid flag
    // meanwhile. The result is held in a local because the flag must be restored before returning.
    setFlags(flags() & ~flagSolid);
    const bool fits = ops.canPlace(appearance(), toVector(position), pose);
    setFlags(flags() | flagSolid);
    return fits;
}

Item* Item::probeBelow(float depth)
{
    void* body = findBody();
    const ItemBodyOps& ops = ItemBodyOps::get();
    return body && ops.probeBelow ? ops.probeBelow(body, depth) : nullptr;
}

// The angle is in radians from the positive x axis, between -pi and pi, with height ignored. An
// item 10 units away along positive y gives about 1.571.
float Item::headingTo(const Item& other) const
{
    const WorldPoint from = getWorldPosition();
    const WorldPoint to = other.getWorldPosition();
    return std::atan2(static_cast<float>(to.y - from.y), static_cast<float>(to.x - from.x));
}
