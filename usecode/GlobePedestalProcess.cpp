/*
 * Flies a globe onto a pedestal and lets triggers start, stop, empty or fill that pedestal. run()
 * picks search() or carry() by whether globe_ names a live item, so losing the globe sends the
 * process back to searching. timer_ serves both phases: time since the last search, then time in
 * flight. seat_ can change meaning too, from the pedestal's seat point to the spot where the
 * globe's origin must land.
 */
#include "usecode/GlobePedestalProcess.h"

#include "core/SaveFields.h"
#include "npc/ActivityWorldQueries.h"
#include "usecode/MechanismHooks.h"
#include "usecode/MeshAttachPoint.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemGroupRegistry.h"

#include <cmath>
#include <vector>

using namespace savefields;

namespace {

constexpr float pi = 3.14159265358979f;

bool has(const Item* item, std::uint32_t bit)
{
    return (item->flags() & bit) != 0;
}

void set(Item* item, std::uint32_t bit, bool on)
{
    item->setFlags(on ? item->flags() | bit : item->flags() & ~bit);
}

// last decides whether the fixed globe counts: search() stops at 4825, while
// triggerGlobePedestal() passes 4826 to reach that one too.
bool isGlobe(int type, int last)
{
    return type >= GlobePedestalProcess::firstGlobe && type <= last;
}

bool inHand(const Item* item)
{
    auto check = MechanismHooks::get().itemInHand;
    return check && check(item);
}

// The item's seat point in the world, when its model has one.
bool seatPointOf(Item* item, Vector3& point)
{
    // A false return leaves point untouched, so a caller can preset it with a fallback, as
    // triggerGlobePedestal() does with the pedestal's position.
    const MeshAttachPoint face(item, GlobePedestalProcess::seatPoint, 0);
    if (!face.isValid())
        return false;
    point = face.getPosition();
    return true;
}

// Items carrying the tag within radius of the point, dormant ones left out.
std::vector<Item*> tagged(UsecodeWorld& world, const WorldPoint& centre, int tag, float radius)
{
    std::vector<Item*> near;
    world.collectInSphere(Vector3::fromPosition(centre), radius, near, 768);
    std::vector<Item*> found;
    for (Item* item : near)
        if (Item::isLive(item) && item->tag() == tag && !has(item, Item::flagDormant))
            found.push_back(item);
    return found;
}

// The horizontally nearest free globe within 500 units of height, or null.
template <typename Accept> Item* nearestGlobe(UsecodeWorld& world, const std::vector<Item*>& items, const WorldPoint& from,
                                              int last, Accept accept)
{
    Item* best = nullptr;
    float bestDistance = 0.0f;
    for (Item* item : items) {
        // The type is tested first because bit 0x4000 means taken only on a globe; on a pedestal
        // the same bit means active.
        if (!isGlobe(item->type(), last) || has(item, GlobePedestalProcess::flagTaken))
            continue;
        const WorldPoint at = world.position(item);
        const int dz = at.z - from.z;
        // Both limits are exclusive, so a globe exactly 500 above or below is out. accept runs
        // last, after the cheaper tests.
        if (dz <= -500 || dz >= 500 || !accept(item))
            continue;
        const float dx = static_cast<float>(at.x - from.x);
        const float dy = static_cast<float>(at.y - from.y);
        const float distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance) {
            best = item;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

GlobePedestalProcess::GlobePedestalProcess()
{
    setName("GlobePedestalProcess");
    procType = type;
}

GlobePedestalProcess::GlobePedestalProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("GlobePedestalProcess");
    procType = type;
    setup();
}

void GlobePedestalProcess::setup()
{
    UsecodeWorld* world = usecodeWorld();
    Item* pedestal = item.get();
    if (!world || !Item::isLive(pedestal)) {
        fail();
        return;
    }
    // A full second on the clock lets the first search() go ahead without waiting.
    timer_ = 1000;
    seat_ = world->position(pedestal);
    Vector3 point;
    if (world->isShown(pedestal) && seatPointOf(pedestal, point))
        seat_ = WorldPoint(point);
    set(pedestal, flagActive, true);
}

void GlobePedestalProcess::search(Item* pedestal)
{
    UsecodeWorld* world = usecodeWorld();
    timer_ += world->frameStep();
    if (timer_ < 1000)
        return;
    // The remainder is kept so that searches hold their rhythm: at 1016 the next count starts from
    // 16.
    timer_ -= 1000;
    const Vector3 seat = Vector3::fromPosition(seat_);
    Item* chosen = nearestGlobe(*world, tagged(*world, seat_, pedestal->tag(), 640.0f), seat_, lastGlobe,
                                [&](Item* globe) {
                                    const Item* excused[] = {globe, pedestal, nullptr};
                                    return !inHand(globe)
                                        && isLineClear(seat, Vector3::fromPosition(world->position(globe)), excused,
                                                       nullptr);
                                });
    if (!chosen)
        return;
    globe_ = chosen;
    // The taken flag hides the globe from other pedestals' searches; terminate() undoes both
    // changes if the flight is cut short.
    chosen->setFlagWord((chosen->flags() & ~Item::flagSolid) | flagTaken);
    flightStart_ = world->position(chosen);
    Vector3 point;
    // Shifts the target so that the globe's seat point, not its origin, meets the pedestal's: with
    // the seat at height 100 and the globe's point 10 above its origin, the origin must stop at
    // 90.
    if (world->isShown(chosen) && seatPointOf(chosen, point))
        seat_ = WorldPoint(seat - (point - Vector3::fromPosition(flightStart_)));
    timer_ = 0;
    const float distance = (Vector3::fromPosition(seat_) - Vector3::fromPosition(flightStart_)).length();
    // Ten milliseconds per unit but at least two seconds: 300 units take 3000 ms, and anything up
    // to 200 takes 2000.
    flightTime_ = std::max(2000.0f, 10.0f * distance);
    if (itemGroupRegistry) {
        trailGroup_ = itemGroupRegistry->createGroup(20, 255, 0);
        itemGroupRegistry->spawnAt(trailGroup_, globe_, chosen->type(), Vector3(1.0f, 1.0f, 1.0f), 130, true);
    }
    chosen->playSound("Attack 5", "Magic Sounds", 1);
}

// Serves both when someone takes the globe and when it lands. Releasing globe_ is what lets a
// later run() search again, and it leaves terminate() no globe to change.
void GlobePedestalProcess::dropGlobe(Item* globe)
{
    set(globe, flagTaken, false);
    globe->stopSound();
    globe_.release();
}

void GlobePedestalProcess::carry(Item* pedestal, Item* globe)
{
    UsecodeWorld* world = usecodeWorld();
    if (has(globe, Item::flagContained) || inHand(globe)) {
        dropGlobe(globe);
        return;
    }
    timer_ += world->frameStep();
    const float t = static_cast<float>(timer_) / flightTime_;
    if (t >= 1.0f) {
        // The last step can overshoot the end, so the globe is put exactly on seat_. It is dropped
        // before the trigger fires and is then no longer marked taken.
        world->place(globe, seat_, world->orientation(globe), false);
        dropGlobe(globe);
        set(pedestal, flagDone, true);
        // Type 4820 gives label 2.
        fireMechanismTrigger(pedestal, 1, globe->type() - firstGlobe);
        fail();
        return;
    }
    // Cosine ease, slow at both ends: a quarter of the time covers about 0.15 of the path, half
    // the time covers half.
    const float e = 1.0f - (std::cos(t * pi) + 1.0f) * 0.5f;
    const Vector3 from = Vector3::fromPosition(flightStart_);
    world->place(globe, WorldPoint(from + (Vector3::fromPosition(seat_) - from) * e), world->orientation(globe), false);
    if (itemGroupRegistry)
        itemGroupRegistry->spawnAt(trailGroup_, globe_, globe->type(), Vector3(1.0f, 1.0f, 1.0f), 130, true);
}

void GlobePedestalProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* pedestal = item.get();
    // Clearing the active flag is how trigger code 1 stops the process; it takes effect here, on
    // the next run.
    if (!world || !Item::isLive(pedestal) || !world->isShown(pedestal) || !has(pedestal, flagActive)) {
        fail();
        return;
    }
    if (Item* globe = globe_.get(); Item::isLive(globe))
        carry(pedestal, globe);
    else
        search(pedestal);
}

// A globe still held, as when the pedestal is stopped in mid-flight, is freed for other searches
// and made solid again.
void GlobePedestalProcess::terminate()
{
    if (Item* globe = globe_.get(); Item::isLive(globe))
        globe->setFlagWord((globe->flags() & ~flagTaken) | Item::flagSolid);
    UsecodeProcess::terminate();
}

int GlobePedestalProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, recordVersion) && writeWord(file, timer_)
        && writeWord(file, globe_.save()) && writeInt(file, seat_.x) && writeInt(file, seat_.y)
        && writeShort(file, seat_.z) && writeShort(file, 0) && writeInt(file, flightStart_.x)
        && writeInt(file, flightStart_.y) && writeShort(file, flightStart_.z) && writeShort(file, 0)
        && writeFloat(file, flightTime_) && writeInt(file, trailGroup_) && writeReservedWords(file);
    return written ? 1 : 0;
}

// Reads into locals first, so a short, wrong-version or non-finite record is refused before the
// timer, seat and flight fields change. The order must match save(), padding included.
int GlobePedestalProcess::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::uint32_t timer = 0;
    std::uint32_t row = 0;
    std::int32_t seatXY[2] = {};
    std::int32_t startXY[2] = {};
    std::int16_t seatZ = 0;
    std::int16_t startZ = 0;
    std::int16_t padding = 0;
    float flight = 0.0f;
    std::int32_t group = 0;
    if (UsecodeProcess::load(file) != 1 || item.isNull() || !readWord(file, version) || version != recordVersion
        || !readWord(file, timer) || !readWord(file, row) || !readInt(file, seatXY[0]) || !readInt(file, seatXY[1])
        || !readShort(file, seatZ) || !readShort(file, padding) || !readInt(file, startXY[0])
        || !readInt(file, startXY[1]) || !readShort(file, startZ) || !readShort(file, padding)
        || !readFloat(file, flight) || !readInt(file, group) || !skipReservedWords(file) || !std::isfinite(flight)
        || !loadItemRow(globe_, row))
        return 0;
    timer_ = timer;
    seat_ = WorldPoint(seatXY[0], seatXY[1], seatZ);
    flightStart_ = WorldPoint(startXY[0], startXY[1], startZ);
    flightTime_ = flight;
    trailGroup_ = group;
    return 1;
}

// The low two bits of arg choose the action: 0 starts, 1 stops, 2 empties the pedestal, 3 fills it
// with a fixed globe. An arg of 6 thus acts as 2.
void triggerGlobePedestal(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* pedestal = args->item.get();
    if (!world || !Item::isLive(pedestal))
        return;
    const int code = args->arg & 3;
    if (code == 0) {
        // Start is ignored while active, which avoids a second process, and while done, until code
        // 2 clears that flag.
        if (!has(pedestal, GlobePedestalProcess::flagActive) && !has(pedestal, GlobePedestalProcess::flagDone))
            new GlobePedestalProcess(*args);
        return;
    }
    if (code == 1) {
        set(pedestal, GlobePedestalProcess::flagActive, false);
        return;
    }
    const WorldPoint at = world->position(pedestal);
    // Codes 2 and 3 both clear the seat first; the fixed globe is included here, so repeating code
    // 3 replaces it instead of stacking another.
    if (Item* found = nearestGlobe(*world, tagged(*world, at, pedestal->tag(), 128.0f), at,
                                   GlobePedestalProcess::fixedGlobe, [](Item*) { return true; }))
        world->destroyItem(found);
    if (code == 2) {
        set(pedestal, GlobePedestalProcess::flagDone, false);
        return;
    }
    set(pedestal, GlobePedestalProcess::flagDone, true);
    Vector3 seat = Vector3::fromPosition(at);
    const bool seated = world->isShown(pedestal) && seatPointOf(pedestal, seat);
    Item* fixed = world->createItem(GlobePedestalProcess::fixedGlobe, WorldPoint(seat), world->orientation(pedestal), 0);
    if (!fixed)
        return;
    fixed->setTag(pedestal->tag());
    Vector3 own;
    if (seated && world->isShown(fixed) && seatPointOf(fixed, own)) {
        const Vector3 origin = Vector3::fromPosition(world->position(fixed));
        world->place(fixed, WorldPoint(seat - (own - origin)), world->orientation(fixed), false);
    }
}

// Starts a fresh process for a pedestal left active but not done; the search begins anew, and a
// zero arg does nothing.
void resumeGlobePedestal(UsecodeArgs* args)
{
    Item* pedestal = args->item.get();
    if (args->arg != 0 && Item::isLive(pedestal) && has(pedestal, GlobePedestalProcess::flagActive)
        && !has(pedestal, GlobePedestalProcess::flagDone))
        new GlobePedestalProcess(*args);
}
