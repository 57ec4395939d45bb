/*
 * Walks NPCs along the edges of the network, one slot per walker. startWalk claims a slot and
 * takes its first step; from then on update steps the free slots, by arithmetic on the record out
 * of view and by path requests in view. A leg in view runs by itself with MoverRunning set, and
 * onMoverEnded has to report its end before update steps that slot again. Slots stay packed by
 * moving the last one into a hole, so a slot index is good only until the next removal, while the
 * NPC number keeps finding the walk.
 */
#include "npc/HighwayManager.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/SaveFields.h"
#include "core/ScalarMath.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ActivityWorld.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/PathRequest.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace savefields;

HighwayManager* highwayManager = nullptr;

namespace {

constexpr std::int32_t fullStep = 512;
// The square of 64 units: an off-screen walker closer than that to its point counts as there.
constexpr std::int64_t arrivalSquared = 4096;
// In milliseconds; divided by the speed it gives the wait after a full step, so speed 7.5 waits
// 14000 / 7.5 = 1866 ms.
constexpr float stepPeriod = 14000.0f;
constexpr float defaultSpeed = 7.5f;
constexpr float degrees = 3.14159265f / 180.0f;
constexpr float pi = 3.14159265f;

NPCRecord& recordOf(const MovingNpcSlot& slot)
{
    return npcTable[slot.npc];
}

// Decides between the two ways of walking: null, and so off-screen stepping, when the NPC has no
// live item or its item is not shown.
Item* inViewItem(int npc)
{
    Item* item = npcData ? npcData->liveItem(npc) : nullptr;
    return Item::isLive(item) && (item->flags() & Item::flagShown) ? item : nullptr;
}

Vector3 recordPosition(const NPCRecord& r)
{
    return Vector3(static_cast<float>(r.positionX), static_cast<float>(r.positionY), static_cast<float>(r.positionZ));
}

// The road-node marker of the node number within 16 units of it, on the current map.
Item* nodeMarker(const HighwayNode& node)
{
    ActivityQuery query;
    query.x = node.x;
    query.y = node.y;
    query.heightBand = 0x7fffffff;
    return findNearestTaggedItemOfType(HighwayManager::markerType, node.number, 16, query);
}

// Reads the turn about the z axis from z and w alone, so it fits an upright orientation without
// tilt.
float headingOf(const Quaternion& q)
{
    return normalizeAngle(2.0f * std::atan2(q.z, q.w));
}

GameMap* loadedMap(int number)
{
    GameMap* map = gameMapTable && number > 0 ? gameMapTable->findMap(number) : nullptr;
    return map && map->loaded ? map : nullptr;
}

// The world item of an NPC walking off screen follows its record in its map's store. An NPC
// without one whose map's item pool exists has that map loaded and its NPCs bound, with the record
// back at its old position meanwhile, and takes its item from there.
void followWithItem(int npc, NPCRecord& r, std::int32_t oldX, std::int32_t oldY)
{
    if (!npcData)
        return;
    Item* item = npcData->liveItem(npc);
    if (!Item::isLive(item)) {
        const std::int32_t newX = r.positionX;
        const std::int32_t newY = r.positionY;
        r.positionX = oldX;
        r.positionY = oldY;
        item = npcData->loadLiveItem(npc);
        r.positionX = newX;
        r.positionY = newY;
    }
    GameMap* map = loadedMap(r.mapNumber);
    // A contained item has no place of its own on the map, and a store can move only a record it
    // owns; in these cases the NPC record has moved and the item stays behind.
    if (!map || !Item::isLive(item) || item->isContained() || !map->itemStore()->ownsRecord(item))
        return;
    const Quaternion orientation = item->getOrientation();
    // The move may hand back a different item, which then has to become the NPC's live item. On
    // null the old one stays registered.
    if (Item* moved = map->itemStore()->moveItem(item, WorldPoint{r.positionX, r.positionY, r.positionZ}, &orientation))
        npcData->setLiveItem(npc, moved);
}

} // namespace

HighwayManager::HighwayManager(const std::string& networkPath)
{
    if (!networkPath.empty() && !network_.readFile(networkPath))
        logMessage("Error reading local highway file!");
    highwayManager = this;
}

HighwayManager::~HighwayManager()
{
    // A manager built later has taken over the pointer, and destroying the earlier one must not
    // clear it.
    if (highwayManager == this)
        highwayManager = nullptr;
}

void HighwayManager::clearSlots()
{
    slotCount_ = 0;
    frameToggle_ = 0;
}

int HighwayManager::findSlot(int npc) const
{
    for (int i = 0; i < slotCount_; ++i)
        if (slots_[static_cast<std::size_t>(i)].npc == npc)
            return i;
    return -1;
}

// Length per second of duration, held within 1 to 30: a length of 900 in 120 seconds gives 7.5,
// and 9000 in 100 seconds gives 90, cut to 30.
float HighwayManager::speedFor(std::int32_t length, int duration)
{
    if (duration == 0)
        return defaultSpeed;
    return std::clamp(static_cast<float>(length) / static_cast<float>(duration), 1.0f, 30.0f);
}

// The longer axis sets the pace and the other is scaled to keep the direction. For (2048, -1024)
// the move is (512, -256) with fraction 1; for (128, 64) it is the whole distance with fraction
// 0.25. On a tie y is the main axis.
void HighwayManager::offscreenStep(std::int32_t dx, std::int32_t dy, std::int32_t& moveX, std::int32_t& moveY,
                                   float& fraction)
{
    const bool alongX = std::abs(dx) > std::abs(dy);
    const std::int32_t main = alongX ? dx : dy;
    const std::int32_t other = alongX ? dy : dx;
    std::int32_t mainMove = main;
    std::int32_t otherMove = other;
    if (std::abs(main) > fullStep) {
        mainMove = main > 0 ? fullStep : -fullStep;
        // Multiplied in 64 bits, since a distance above about four million times 512 would
        // overflow 32 bits.
        otherMove = static_cast<std::int32_t>(static_cast<std::int64_t>(other) * fullStep / std::abs(main));
        fraction = 1.0f;
    } else {
        fraction = static_cast<float>(std::abs(main)) / static_cast<float>(fullStep);
    }
    moveX = alongX ? mainMove : otherMove;
    moveY = alongX ? otherMove : mainMove;
}

int HighwayManager::startWalk(int npc, int from, int to, int duration, bool alternate)
{
    NPCRecord* r = getNpcRecord(npc);
    if (!r)
        return -1;
    // Tested before moverCount, so an NPC already on the road gets its slot back whatever that
    // count is. The walk keeps its old edge and speed; the new arguments are ignored.
    if (const int existing = findSlot(npc); existing >= 0)
        return existing;
    if (r->moverCount != 0)
        return -1;
    if (slotCount_ >= maxSlots) {
        logMessage("HighwayManager : Out of moving npc slots!");
        return -1;
    }
    const int edge = network_.findEdge(from, to);
    if (edge < 0) {
        logMessage("HighwayManager : Npc trying to move on unknown highway (%d to %d)!\n Perhaps you need to update or "
                   "build new highway data.",
                   from, to);
        return -1;
    }
    const int i = slotCount_++;
    ++layoutChanges_;
    MovingNpcSlot& slot = slots_[static_cast<std::size_t>(i)];
    slot = MovingNpcSlot{};
    slot.flags = alternate ? MovingNpcSlot::Alternate : 0;
    slot.npc = npc;
    slot.edge = edge;
    slot.speed = speedFor(network_.edges()[static_cast<std::size_t>(edge)].length, duration);
    // The fresh slot's timer is 0, so an off-screen walker moves at once instead of waiting. The
    // step can also end the walk, which gives -1.
    return step(i) ? findSlot(npc) : -1;
}

// Fills the hole with the last slot, so order is not kept and index i now means another walk or
// none. References to the slot must not be used afterwards as if they still named the same NPC.
void HighwayManager::removeSlot(int i)
{
    MovingNpcSlot& slot = slots_[static_cast<std::size_t>(i)];
    // The path request watches this count against the value it had at the start of the leg;
    // raising it tells the running mover to give up. It must happen before the slot is
    // overwritten.
    if (slot.flags & MovingNpcSlot::MoverRunning)
        ++recordOf(slot).travelCancelCount;
    slot = slots_[static_cast<std::size_t>(slotCount_ - 1)];
    --slotCount_;
    ++layoutChanges_;
}

void HighwayManager::stopWalk(int npc)
{
    if (const int i = findSlot(npc); i >= 0)
        removeSlot(i);
}

// The NPC number is read first because removeSlot puts another walk at i. The slot goes before the
// schedule continues, so that a new walk started from there does not find the finished one through
// findSlot.
void HighwayManager::arrive(int i)
{
    const int npc = slots_[static_cast<std::size_t>(i)].npc;
    logMessage("highway: NPC %d arrived", npc);
    removeSlot(i);
    if (npcActivityManager)
        npcActivityManager->continueSchedule(npc);
    else
        npcTable[npc].flags &= ~NPCFlag::OnHighway;
}

void HighwayManager::update()
{
    if (++frameToggle_ < 2)
        return;
    frameToggle_ = 0;
    // Slots are swap-removed (and walks may start) while the pass runs: each walk present at the
    // start is handled once, found by its NPC wherever it has moved to.
    std::array<bool, NPCRecord::tableSize> due{};
    // Marked by NPC and not by slot index, because indices shift during the pass. Walks started
    // meanwhile are not marked and wait for the next pass.
    for (int k = 0; k < slotCount_; ++k)
        due[static_cast<std::size_t>(slots_[static_cast<std::size_t>(k)].npc)] = true;
    int i = 0;
    while (i < slotCount_) {
        MovingNpcSlot& slot = slots_[static_cast<std::size_t>(i)];
        const int npc = slot.npc;
        if (!due[static_cast<std::size_t>(npc)]) {
            ++i;
            continue;
        }
        // Cleared before the step, so a restart of the scan cannot step the same NPC twice.
        due[static_cast<std::size_t>(npc)] = false;
        const NPCRecord& r = recordOf(slot);
        // A held or paused NPC keeps its slot and loses only this turn.
        if ((slot.flags & MovingNpcSlot::MoverRunning) || (r.flags & NPCFlag::ScriptHeld)
            || (r.stateFlags & NPCStateFlag::HighwayPaused)) {
            ++i;
            continue;
        }
        const std::uint32_t before = layoutChanges_;
        // A dead NPC leaves the road without arrive, so its schedule is not continued from here.
        if (r.hitPoints == 0)
            removeSlot(i);
        else
            step(i);
        // After a change of layout the scan starts over. With walks A, B, C and B removed, C moves
        // to index 1; from 0 the scan passes A, no longer due, and then steps C, which simply
        // going on to index 2 would have missed.
        i = layoutChanges_ == before ? i + 1 : 0;
    }
}

// The edge lists node numbers, not indices, so the point is looked up in the network; null when no
// node has that number.
const HighwayNode* HighwayManager::targetNode(const MovingNpcSlot& slot) const
{
    const HighwayEdge& edge = network_.edges()[static_cast<std::size_t>(slot.edge)];
    const int node = network_.findNode(edge.points[static_cast<std::size_t>(slot.pointIndex)]);
    return node >= 0 ? &network_.nodes()[static_cast<std::size_t>(node)] : nullptr;
}

bool HighwayManager::step(int i)
{
    MovingNpcSlot& slot = slots_[static_cast<std::size_t>(i)];
    if (inViewItem(slot.npc)) {
        if (targetHeld(slot))
            return stepInView(i);
        // A leg cannot cross into cells the fast area does not hold: a walker in view whose next
        // point lies beyond them goes on by record position, as one out of view does.
        recordOf(slot).flags &= ~NPCFlag::TravelEnded;
    }
    return stepOffscreen(i);
}

// Also true without a target or a fast area, so that stepInView deals with the missing node and
// nothing is forced off screen for want of cells to ask.
bool HighwayManager::targetHeld(const MovingNpcSlot& slot) const
{
    const HighwayNode* target = targetNode(slot);
    return !target || !fastArea || fastArea->hasCellAt(static_cast<float>(target->x), static_cast<float>(target->y));
}

bool HighwayManager::stepOffscreen(int i)
{
    MovingNpcSlot& slot = slots_[static_cast<std::size_t>(i)];
    NPCRecord& r = recordOf(slot);
    // A detour belongs to walking in view; once out of view the NPC heads straight for its point
    // again.
    slot.flags &= ~MovingNpcSlot::Detouring;
    // The countdown comes before the arrival test, so a walker that has reached its point also
    // waits out its last step before going on.
    slot.timer -= static_cast<std::int32_t>(ActivityWorld::get().stepMs());
    if (slot.timer > 0)
        return true;
    const HighwayEdge& edge = network_.edges()[static_cast<std::size_t>(slot.edge)];
    const HighwayNode* target = targetNode(slot);
    if (!target) {
        removeSlot(i);
        return false;
    }
    // Differences and squares are taken in 64 bits, where distances across the map cannot
    // overflow.
    const std::int64_t dx = std::int64_t{target->x} - r.positionX;
    const std::int64_t dy = std::int64_t{target->y} - r.positionY;
    if (dx * dx + dy * dy < arrivalSquared) {
        // The edge ends at the point numbered as its to-node. Before that only the index advances;
        // the timer is still spent, so the next off-screen step moves without a new wait.
        if (edge.points[static_cast<std::size_t>(slot.pointIndex)] != edge.to) {
            ++slot.pointIndex;
            return true;
        }
        arrive(i);
        return false;
    }
    std::int32_t moveX = 0, moveY = 0;
    float fraction = 0.0f;
    offscreenStep(static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), moveX, moveY, fraction);
    // Only x and y change; the record keeps its height along the whole off-screen way.
    r.positionX += moveX;
    r.positionY += moveY;
    // The wait is in proportion to the distance covered: at speed 7.5 a full step costs 1866 ms
    // and a quarter step 466 ms, so short last steps do not slow the walk.
    slot.timer = static_cast<std::int32_t>(stepPeriod / slot.speed * fraction);
    followWithItem(slot.npc, r, r.positionX - moveX, r.positionY - moveY);
    return true;
}

// Asks the world for a path to the goal and marks the slot as running. Both legs along the edge
// and detour legs come through here; they differ in flags and search budget.
void HighwayManager::startLeg(int i, const Vector3& goal, std::uint32_t flags, std::int32_t budget, bool)
{
    MovingNpcSlot& slot = slots_[static_cast<std::size_t>(i)];
    NPCRecord& r = recordOf(slot);
    const ActivityWorld& world = ActivityWorld::get();
    if (world.playLoiterSound)
        if (Item* item = inViewItem(slot.npc))
            world.playLoiterSound(item);
    // Must not be 0 while the leg runs, since the walkStep callback set in registerCallbacks lets
    // the walk go on only as long as it is not.
    r.activityTimer = 1;
    PathRequest request;
    request.npc = slot.npc;
    request.goalX = goal.x;
    request.goalY = goal.y;
    request.goalZ = goal.z;
    request.moveMode = 0;
    // The request holds pointers into the NPC's record, not into the slot, which may be moved by a
    // removal while the leg is still running.
    request.countdownWord = &r.activityTimer;
    request.watchWord = &r.travelCancelCount;
    request.watchValue = r.travelCancelCount;
    request.flags = flags;
    request.arrivalDistance = 256.0f;
    request.targetNpc = -1;
    request.approachAngle = 0.0f;
    request.stepCallback = stepCallback;
    request.doneCallback = 0;
    request.searchBatch = 1;
    request.searchBudget = budget;
    // Set before the request goes out, so that an end reported during the call already finds the
    // leg running. A refused request clears it again and update retries.
    slot.flags |= MovingNpcSlot::MoverRunning;
    logMessage("highway: NPC %d leg %d", slot.npc, slot.edge);
    if (!world.startPathfind || !world.startPathfind(request))
        slot.flags &= ~MovingNpcSlot::MoverRunning;
}

bool HighwayManager::stepInView(int i)
{
    MovingNpcSlot& slot = slots_[static_cast<std::size_t>(i)];
    NPCRecord& r = recordOf(slot);
    // TravelEnded outside a detour means the straight leg stopped short. The place is kept as one
    // end of the area detours may use, and the slot stays in detour mode until detourStep drops
    // it.
    if ((r.flags & NPCFlag::TravelEnded) && !(slot.flags & MovingNpcSlot::Detouring)) {
        slot.legStart = recordPosition(r);
        slot.flags |= MovingNpcSlot::Detouring;
    }
    if (slot.flags & MovingNpcSlot::Detouring) {
        detourStep(i);
        return true;
    }
    const HighwayNode* target = targetNode(slot);
    if (!target) {
        removeSlot(i);
        return false;
    }
    // Not tested for null because step comes here only when the NPC has an item in view.
    Item* item = inViewItem(slot.npc);
    Vector3 goal(static_cast<float>(target->x), static_cast<float>(target->y), static_cast<float>(item->z()));
    std::uint32_t flags = (slot.flags & MovingNpcSlot::Alternate) ? PathFlag::Alternate : 0;
    QOMovementCon* con = QOMovementCon::controllerOf(ItemHandle(item));
    // A flyer aims for the height of the node's marker, or keeps its own height when no marker is
    // found; a walker's goal just carries its present height.
    if (con && con->getTravelType() == QOMovementCon::FLY) {
        if (Item* marker = nodeMarker(*target))
            goal.z = static_cast<float>(marker->z());
        flags |= PathFlag::KeepGoalHeight;
    }
    startLeg(i, goal, flags, 50, false);
    return true;
}

// One try at getting round an obstacle. It may clear the end flag, wait, give up the detour or
// start a short leg to a random nearby point; in view, later steps repeat this until the detour
// mode is dropped.
void HighwayManager::detourStep(int i)
{
    MovingNpcSlot& slot = slots_[static_cast<std::size_t>(i)];
    NPCRecord& r = recordOf(slot);
    // Uses up the end of the last leg and this turn with it, so a new try begins on the next step.
    if (r.flags & NPCFlag::TravelEnded) {
        r.flags &= ~NPCFlag::TravelEnded;
        return;
    }
    Item* item = inViewItem(slot.npc);
    QOMovementCon* con = item ? QOMovementCon::controllerOf(ItemHandle(item)) : nullptr;
    // A walker stuck against something mostly waits before it tries another way.
    if (con && con->failedSteps() >= con->failedStepLimit() && randomBelow(100) < 60)
        return;
    // One time in ten the detour is dropped, and the next step tries the straight way to the point
    // again.
    if (randomBelow(100) < 10) {
        slot.flags &= ~MovingNpcSlot::Detouring;
        return;
    }
    const HighwayNode* target = targetNode(slot);
    if (!target)
        return;
    const ActivityWorld& world = ActivityWorld::get();
    const Vector3 node(static_cast<float>(target->x), static_cast<float>(target->y), slot.legStart.z);
    const Vector3 span = world.delta(slot.legStart, node);
    // Detour points must lie in a circle around the middle of the blocked stretch. From (0, 0) to
    // a node at (1000, 0) the centre is (500, 0) and the radius 1300, so both ends are well inside
    // and the walker cannot stray far.
    const Vector3 centre = slot.legStart + span * 0.5f;
    const float radius = 1.3f * std::max(std::fabs(span.x), std::fabs(span.y));
    const float yaw = con ? con->getYaw() : 0.0f;
    const Vector3 from = recordPosition(r);
    for (int attempt = 0; attempt < 30; ++attempt) {
        // The turn is 20 to 54 degrees to either side of the present heading; odd attempts add
        // half a circle and so look behind the walker.
        float turn = static_cast<float>(20 + randomBelow(35)) * degrees;
        if (randomBelow(2) == 1)
            turn = -turn;
        if (attempt % 2 == 1)
            turn += pi;
        const float theta = normalizeAngle(yaw + turn);
        const float distance = static_cast<float>(128 + randomBelow(256));
        // Heading 0 points along +y, hence the minus sine for x. The offset is cut to whole units.
        const Vector3 point(from.x + std::trunc(-std::sin(theta) * distance),
                            from.y + std::trunc(std::cos(theta) * distance), from.z);
        const Vector3 toCentre = world.delta(point, centre);
        // When all 30 points fall outside the circle no leg starts; the slot stays in detour mode
        // and the next step draws again.
        if (std::sqrt(toCentre.x * toCentre.x + toCentre.y * toCentre.y) >= radius)
            continue;
        std::uint32_t flags = PathFlag::UsePartialPath;
        if (slot.flags & MovingNpcSlot::Alternate)
            flags |= PathFlag::Alternate;
        Vector3 goal = point;
        if (con && con->getTravelType() == QOMovementCon::FLY) {
            flags |= PathFlag::KeepGoalHeight;
            goal.z = slot.legStart.z;
        }
        startLeg(i, goal, flags, 1, false);
        return;
    }
}

// Closes a leg. Only a straight leg that was running and reached its goal moves the walk on; after
// a detour or a failure the slot keeps its point, and a later step decides how to go on.
void HighwayManager::onMoverEnded(int npc, bool arrived)
{
    const int i = findSlot(npc);
    if (i < 0)
        return;
    MovingNpcSlot& slot = slots_[static_cast<std::size_t>(i)];
    const bool wasRunning = slot.flags & MovingNpcSlot::MoverRunning;
    // Cleared before arrive, because removeSlot would otherwise count a cancel for a leg that is
    // already over.
    slot.flags &= ~MovingNpcSlot::MoverRunning;
    if ((slot.flags & MovingNpcSlot::Detouring) || !wasRunning || !arrived)
        return;
    const HighwayEdge& edge = network_.edges()[static_cast<std::size_t>(slot.edge)];
    if (edge.points[static_cast<std::size_t>(slot.pointIndex)] != edge.to)
        ++slot.pointIndex;
    else
        arrive(i);
}

void HighwayManager::placeAtNode(int npc, int nodeNumber, int map)
{
    NPCRecord* r = getNpcRecord(npc);
    const int index = network_.findNode(nodeNumber);
    if (!r || index < 0)
        return;
    const HighwayNode& node = network_.nodes()[static_cast<std::size_t>(index)];
    Item* marker = nodeMarker(node);
    // Nodes carry only x and y here, so the height comes from the marker, or is 0 without one.
    const std::int16_t height = marker ? marker->z() : std::int16_t{0};
    if (map != 0 && npcData)
        npcData->moveNpc(npc, map, WorldPoint{node.x, node.y, height});
    r->positionX = node.x;
    r->positionY = node.y;
    // Looked up after moveNpc, so that the item used below is the one the NPC has after the change
    // of map.
    Item* item = npcData ? npcData->liveItem(npc) : nullptr;
    if (!Item::isLive(item))
        return;
    const ActivityWorld& world = ActivityWorld::get();
    const Vector3 point(static_cast<float>(node.x), static_cast<float>(node.y), static_cast<float>(height));
    if ((map == 0 || map == world.map()) && (item->flags() & Item::flagShown)) {
        if (QOMovementCon* con = QOMovementCon::controllerOf(ItemHandle(item))) {
            // The controller is given the marker's heading turned by half a circle, whereas the
            // item moved in the store below gets the marker's orientation unturned.
            const float heading = marker ? normalizeAngle(headingOf(marker->getOrientation()) + pi) : con->getYaw();
            con->teleport(point, heading, 0.0f, false);
            if (marker && world.triggerItem)
                world.triggerItem(marker, 2);
            r->storeHomePosition(true);
            return;
        }
    }
    // Reached when the item is not shown, is on another map or has no controller; the item is then
    // moved directly in the store of its loaded map.
    if (GameMap* loaded = loadedMap(r->mapNumber); loaded && !item->isContained()) {
        const Quaternion orientation = marker ? marker->getOrientation()
                                              : Quaternion::product(Quaternion::fromAxisAngle(Vector3(0, 0, 1), -pi), item->getOrientation());
        if (Item* moved = loaded->itemStore()->moveItem(item, WorldPoint{node.x, node.y, height}, &orientation))
            npcData->setLiveItem(npc, moved);
        r->storeHomePosition(true);
    }
}

void HighwayManager::registerCallbacks()
{
    // The entry is read, changed and written back, so its other handlers stay as they were.
    FrameCallbackEntry entry = FrameCallbackTable::get(stepCallback);
    entry.walkStep = [](int npc, int) {
        const NPCRecord* r = getNpcRecord(npc);
        return r && r->activityTimer != 0;
    };
    FrameCallbackTable::set(stepCallback, entry);
}

bool HighwayManager::save(std::FILE* file) const
{
    // The order of the writes is the file format and has to match load. The first failure stops
    // all further writing.
    bool ok = writeWord(file, blockVersion) && writeInt(file, slotCount_);
    for (int i = 0; ok && i < slotCount_; ++i) {
        const MovingNpcSlot& s = slots_[static_cast<std::size_t>(i)];
        ok = writeWord(file, s.flags) && writeInt(file, s.npc) && writeInt(file, s.edge) && writeInt(file, s.pointIndex)
            && writeFloat(file, s.speed) && writeInt(file, s.timer) && writeVector(file, s.legStart);
    }
    ok = ok && writeInt(file, frameToggle_);
    for (int i = 0; i < 4; ++i)
        ok = ok && writeWord(file, 0);
    return ok;
}

bool HighwayManager::load(std::FILE* file)
{
    std::uint32_t version = 0, zero = 0;
    std::int32_t count = -1;
    if (!readWord(file, version) || version != blockVersion || !readInt(file, count) || count < 0 || count > maxSlots) {
        logMessage("highway block: version %u with %d slots refused", version, count);
        return false;
    }
    // Slots are read into a local array, so a refused or short block leaves the present walks
    // untouched.
    std::array<MovingNpcSlot, maxSlots> loaded{};
    for (int i = 0; i < count; ++i) {
        MovingNpcSlot& s = loaded[static_cast<std::size_t>(i)];
        if (!readWord(file, s.flags) || !readInt(file, s.npc) || !readInt(file, s.edge) || !readInt(file, s.pointIndex)
            || !readFloat(file, s.speed) || !readInt(file, s.timer) || !readVector(file, s.legStart))
            return false;
        // Checked against the network in memory, which therefore has to be in place before the
        // load. The point test below relies on this result coming first, since it indexes the
        // edge.
        const bool edgeOk = s.edge >= 0 && s.edge < static_cast<std::int32_t>(network_.edges().size());
        if (!getNpcRecord(s.npc) || !edgeOk || s.pointIndex < 0
            || s.pointIndex >= static_cast<std::int32_t>(network_.edges()[static_cast<std::size_t>(s.edge)].points.size())
            || !std::isfinite(s.speed)) {
            logMessage("highway block: slot %d (NPC %d, edge %d, point %d) refused", i, s.npc, s.edge, s.pointIndex);
            return false;
        }
    }
    std::int32_t toggle = 0;
    if (!readInt(file, toggle))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!readWord(file, zero))
            return false;
    // Taken over only after the whole block, trailing words included, has been read.
    slots_ = loaded;
    slotCount_ = count;
    frameToggle_ = toggle;
    return true;
}
