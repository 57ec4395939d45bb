/*
 * Walks one NPC to a point or after another NPC, advancing a state machine by one step each time
 * run() is called. The constructor checks that the NPC has a record, a shown item, a walker and a
 * movement controller, then picks the first state; run() handles a block, waypoints and search
 * before it steers or chases. The search supplies waypoints, the walker probes the ground, and the
 * controller carries out the moves. Collisions come back through a callback that only changes the
 * state, which the next run() acts on. The outcome travels in pendingResult (1 arrived, 0 failed)
 * and the record's TravelEnded flag, and terminate() releases what the walk holds.
 */
#include "npc/NewPathfinder.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CollisionPathWalker.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/HighwayManager.h"
#include "npc/NPCRecord.h"
#include "npc/PathSearch.h"
#include "npc/PathWalker.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <cmath>

namespace {

// Not an owner: the destructor and terminate() clear it when it names the pathfinder that is
// ending, so it does not outlive that object.
NewPathfinder* activePathfinder = nullptr;

std::unique_ptr<PathWalker> collisionWalker(int npc)
{
    return std::make_unique<CollisionPathWalker>(npc);
}

NewPathfinder::WalkerSource walkerSource = collisionWalker;

// Gives null for an item that is not live as well, so callers need only one null test.
Item* liveItem(int npc)
{
    Item* item = getNpcItem(npc);
    return Item::isLive(item) ? item : nullptr;
}

float horizontalLength(Vector3 v)
{
    v.z = 0.0f;
    return v.length();
}

// Each coordinate times 100, cut to a whole number.
bool samePoint(const Vector3& a, const Vector3& b)
{
    // The cut makes cells, not a tolerance: 1.232 and 1.238 both give 123 and match, while 1.238
    // and 1.242 give 123 and 124 and differ. It cuts toward zero, so -0.005 and 0.005 match too.
    const auto cut = [](float v) { return static_cast<long long>(v * 100.0f); };
    return cut(a.x) == cut(b.x) && cut(a.y) == cut(b.y) && cut(a.z) == cut(b.z);
}

// The controller is given a process id instead of a pointer; a null process or one of another
// class fails the cast and the collision is ignored.
void pathfinderCollision(std::int32_t pid, std::int32_t, const ItemHandle&)
{
    if (auto* walk = dynamic_cast<NewPathfinder*>(getProcess(pid)))
        walk->onCollision();
}

} // namespace

// Affects walkers made from now on; those already held by pathfinders stay. A null source restores
// the collision walker, so walkerSource can be called without a test.
void NewPathfinder::setWalkerSource(WalkerSource source)
{
    walkerSource = source ? source : collisionWalker;
}

std::unique_ptr<PathWalker> NewPathfinder::makeWalker(int npc)
{
    return walkerSource(npc);
}

// Pathfinders hand the controller only the callback index, so this has to run before their
// collisions can reach onCollision().
void NewPathfinder::registerCallbacks()
{
    QOMovementCon::setCollisionHook(collisionCallbackIndex, pathfinderCollision);
}

NewPathfinder::NewPathfinder()
{
    setName("NewPathfinder(___)");
    procType = type;
    setRunMask(static_cast<std::uint32_t>(-65));
}

NewPathfinder::NewPathfinder(const PathRequest& request) : NewPathfinder()
{
    request_ = request;
    NPCRecord* record = getNpcRecord(request.npc);
    if (record && record->name[0])
        setName((std::string("NewPathfinder(") + record->getName() + ")").c_str());
    // A new walk of NPC 0 displaces the active one here, even if this one then fails its own
    // checks below.
    if (request.npc == 0)
        makeActive();

    QOMovementCon* con = nullptr;
    Item* item = liveItem(request.npc);
    if (record && item) {
        walker_ = makeWalker(request.npc);
        con = controller();
    }
    if (con)
        startYaw_ = con->getYaw();
    // The mover count is raised only after these checks, together with busy_, so that terminate()
    // takes back just what was added.
    if (!record || !item || !(item->flags() & Item::flagShown) || !walker_ || !walker_->present() || !con) {
        fail();
        return;
    }
    addItem(item);
    setMapToCurrent();
    walker_->setOwner(this);
    walker_->clearTouch();

    startPosition_ = con->getPositionRef();
    // Without KeepGoalHeight the requested height is ignored: a walker starting at z 40 gets a
    // goal at z 40 whatever goalZ says.
    requestGoal_ = Vector3(request.goalX, request.goalY,
                           (request.flags & PathFlag::KeepGoalHeight) ? request.goalZ : startPosition_.z);
    finalGoal_ = currentGoal_ = requestGoal_;
    direction_ = requestGoal_ - startPosition_;
    direction_.normalize();
    shapeRadius_ = walker_->shapeRadius();

    // A target number outside the NPC table, such as -1, means a walk to a point. On the ground
    // its search starts now; with another travel type searchOnGround_ puts it off until run()
    // finds the NPC walking or running.
    const bool hasTarget = request.targetNpc >= 0 && request.targetNpc < NPCRecord::tableSize;
    if (!hasTarget && walksOnGround())
        startSearch(startPosition_, requestGoal_);
    else if (!hasTarget)
        searchOnGround_ = true;

    approachRadius_ = nearRadius_;
    watchTarget();
    if (hasTarget) {
        if (Item* target = liveItem(request.targetNpc)) {
            const Combatant* combatant = combatSystem ? combatSystem->getCombatant(request.targetNpc) : nullptr;
            // A target without a combatant is approached to the near radius.
            const float reach = combatant ? combatant->reach() : nearRadius_;
            const std::unique_ptr<PathWalker> targetWalker = makeWalker(request.targetNpc);
            if ((target->flags() & Item::flagShown) && targetWalker && targetWalker->present())
                approachRadius_ = reach;
            // The angle is in radians and angle 0 points along +y: with a reach and an approach
            // radius of 50 each, the offset is (0, 100, 0). The chase adds it to the target's
            // position.
            if (request.flags & PathFlag::ApproachAtAngle)
                approachOffset_ = Vector3(std::sin(request.approachAngle), std::cos(request.approachAngle), 0.0f)
                    * (reach + approachRadius_);
        }
    }
    con->setCollisionCallback(collisionCallbackIndex, getPid(), 0);
    record->flags &= ~NPCFlag::TravelEnded;
    ++record->moverCount;
    busy_ = true;
    // CompletingSearch is set even if no search was built; run() then falls back to Steering.
    if (request.flags & PathFlag::StartWithSearch)
        state_ = CompletingSearch;
    else
        state_ = search_ ? SteeringWhileSearching : Steering;
    previousState_ = state_;
    constructed_ = 1;
}

NewPathfinder::~NewPathfinder()
{
    if (activePathfinder == this)
        activePathfinder = nullptr;
}

// The pointer is switched before the earlier pathfinder fails, because terminate() clears it only
// when it still names the one ending; the new registration therefore survives.
void NewPathfinder::makeActive()
{
    if (activePathfinder != this) {
        NewPathfinder* before = activePathfinder;
        activePathfinder = this;
        if (before)
            before->fail();
    }
}

NewPathfinder* NewPathfinder::active()
{
    return activePathfinder;
}

// Clears the registration first, so a nested call made while the pathfinder fails finds nothing to
// cancel.
void NewPathfinder::cancelActive()
{
    NewPathfinder* pathfinder = activePathfinder;
    if (!pathfinder)
        return;
    activePathfinder = nullptr;
    pathfinder->pendingResult = 0;
    pathfinder->fail();
}

// Looked up afresh on each call because the NPC's item can go between frames; callers have to
// handle null.
QOMovementCon* NewPathfinder::controller() const
{
    Item* item = liveItem(request_.npc);
    return item ? QOMovementCon::controllerOf(ItemHandle(item)) : nullptr;
}

bool NewPathfinder::walksOnGround() const
{
    const QOMovementCon* con = controller();
    return con && (con->getTravelType() == QOMovementCon::WALK || con->getTravelType() == QOMovementCon::RUN);
}

// Leaves search_ null when there is no controller or walker, when none is created, or when both
// points share a cell. Callers take null to mean there is no path to follow. The search keeps a
// raw pointer to the walker, so a replaced walker must be passed on to it.
void NewPathfinder::startSearch(const Vector3& from, const Vector3& to)
{
    search_.reset();
    const QOMovementCon* con = controller();
    if (!con || !walker_)
        return;
    search_ = PathSearch::create(from, to, walker_.get(), shapeRadius_, *con);
    if (search_ && search_->sameCell())
        search_.reset();
}

// Measured from the model, which can trail the controller's position. With no controller the
// result is 0, which the reach tests count as being there.
float NewPathfinder::modelDistance(const Vector3& point) const
{
    const QOMovementCon* con = controller();
    return con ? horizontalLength(point - con->getMeshPositionRef()) : 0.0f;
}

bool NewPathfinder::modelKeepsUp(const QOMovementCon& con) const
{
    // With a reach radius of 40 the model may trail by at most 10. The caller must have a walker.
    return horizontalLength(con.getPositionRef() - con.getMeshPositionRef()) <= walker_->reachRadius() * 0.25f;
}

// The walker's travel at its walking speed in a frame as long as its controller's last one, and an eighth of the reach
// radius more so that its model does not reach the end and stand before the next command.
float NewPathfinder::leadDistance() const
{
    const float radius = walker_->reachRadius();
    const QOMovementCon* con = controller();
    const float travel = con ? walkSpeed_ * con->lastStepSeconds() : 0.0f;
    // With a radius of 40 and a speed of 200, a frame of 0.1 s gives 20 + 5 = 25, so the lead
    // stays 40; a frame of 0.3 s gives 60 + 5 = 65.
    return std::max(radius, travel + radius * 0.125f);
}

// Sends the controller at most one lead distance along the way to the point, so a long walk is a
// chain of short moves. With a lead of 65 and a point 200 away, the target is 0.325 of the way
// there; a point within the lead is aimed at directly.
void NewPathfinder::steerToward(const Vector3& point, bool horizontal)
{
    QOMovementCon* con = controller();
    if (!con || !walker_)
        return;
    con->setCollisionCallback(collisionCallbackIndex, getPid(), 0);
    // No new move is given until the model has caught up, otherwise the controller's position
    // would draw ever further ahead of it.
    if (!modelKeepsUp(*con))
        return;
    const Vector3 model = con->getMeshPositionRef();
    const float radius = walker_->reachRadius();
    const Vector3 offset = point - model;
    const float d = horizontal ? horizontalLength(offset) : offset.length();
    const auto along = [&](float lead) { return d <= lead || d <= 0.0f ? point : model + offset * (lead / d); };
    const float lead = leadDistance();
    Vector3 target = along(lead);
    // A step past the reach radius could pass through a thin wall: it is taken only when the whole
    // way passes, else the walker steps one reach radius and meets what stands there.
    if (lead > radius && d > radius && !con->allIntermediatePass(con->getPositionRef(), target))
        target = along(radius);
    con->moveTo(target, -1, request_.moveMode, true);
}

// Seen from the target, a walker within about 25.8 degrees of the approach direction heads for
// t + o; any other walks round the target on a circle of the shape radius plus 1.1 approach radii.
Vector3 NewPathfinder::chaseGoal(const Vector3& p, const Vector3& t, const Vector3& o, float shapeRadius,
                                 float approachRadius, bool atAngle)
{
    // A zero offset leaves here as well, since its length is a divisor below.
    if (!atAngle || (o.x == 0.0f && o.y == 0.0f))
        return t + o;
    Vector3 d = t - p;
    d.z = 0.0f;
    const float dl = d.length();
    const float ol = horizontalLength(o);
    // The quotient is the cosine between the approach direction and the line from target to
    // walker. With the target at the origin, an offset of (0, 100) and the walker at (0, 300) it
    // is 1, so the walker goes straight to (0, 100).
    if (dl > 0.0f && -(d.x * o.x + d.y * o.y) / (ol * dl) >= 0.9f)
        return t + o;
    // The side decides which way round leads toward the approach direction. With the same offset
    // and the walker at (300, 0), d·q is positive and left is chosen, toward +y.
    const Vector3 q(-o.y, o.x, 0.0f);
    const bool left = d.dot(q) > 0.0f;
    const float c = shapeRadius + 1.1f * approachRadius;
    // Outside the circle the way to the target is turned by the tangent angle. For c = 75 and a
    // walker at (300, 0), theta is about 14.5 degrees and the goal about (9.5, 75). Inside it c /
    // dl would exceed 1, which asin cannot take, so a quarter turn is used: from (50, 0) the goal
    // is (50, 50).
    if (dl > c) {
        const float theta = std::asin(c / dl);
        const float cs = std::cos(theta);
        const float sn = std::sin(theta);
        return left ? p + Vector3(d.x * cs + d.y * sn, d.y * cs - d.x * sn, 0.0f)
                    : p + Vector3(d.x * cs - d.y * sn, d.x * sn + d.y * cs, 0.0f);
    }
    return left ? p + Vector3(d.y, -d.x, 0.0f) : p + Vector3(-d.y, d.x, 0.0f);
}

// Prefers the target's controller position to its item position. On failure t is left unwritten.
bool NewPathfinder::targetPosition(Vector3& t) const
{
    Item* target = liveItem(request_.targetNpc);
    const QOMovementCon* con = controller();
    if (!target || !con)
        return false;
    const Vector3 p = con->getMeshPositionRef();
    t = Vector3::fromPosition(target->getWorldPosition());
    if (const QOMovementCon* targetCon = QOMovementCon::controllerOf(ItemHandle(target)))
        t = targetCon->getPositionRef();
    if (const GameMap* map = currentGameMap()) {
        // x and y are rebuilt as the walker's own plus the wrapped difference, so later
        // subtractions from the walker's position agree with the map's wrapping. The height is
        // kept.
        const Vector3 folded = map->wrapDelta(t, p);
        t.x = p.x + folded.x;
        t.y = p.y + folded.y;
    }
    return true;
}

bool NewPathfinder::chaseTarget(Vector3& goal) const
{
    Vector3 t;
    if (!targetPosition(t))
        return false;
    // controller() needs no null test here: targetPosition() has just returned false if there was
    // none.
    goal = chaseGoal(controller()->getMeshPositionRef(), t, approachOffset_, shapeRadius_, approachRadius_,
                     (request_.flags & PathFlag::ApproachAtAngle) != 0);
    return true;
}

// A chaser keeps to the waypoints of a search round what blocked it only while they still lead
// somewhere: it chases again once the target is in reach, once the target stands more than
// chaseDriftSteps search steps from the goal the search was laid toward, or once it has come no
// nearer its waypoint for chaseStallFrames frames. Without this a walker that never collides
// again could follow a stale path, or stand short of a waypoint, for ever.
void NewPathfinder::checkChasePath()
{
    constexpr float chaseDriftSteps = 3.0f;
    constexpr std::int32_t chaseStallFrames = 90;
    Vector3 t, goal;
    if (!search_ || !targetPosition(t) || !chaseTarget(goal))
        return;
    // With a search step of 16, the path is dropped once the target stands more than 48 from the
    // search's goal.
    bool leave = modelDistance(goal) <= walker_->reachRadius()
        || horizontalLength(t - search_->goal()) > chaseDriftSteps * search_->step();
    const float d = modelDistance(currentGoal_);
    // The nearest distance is updated only after a gain of more than 1 unit, so slow progress
    // still counts: at 0.4 a frame the third frame makes 1.2 and clears the counter.
    if (search_->waypoint() != watchedWaypoint_ || d < closestToWaypoint_ - 1.0f) {
        watchedWaypoint_ = search_->waypoint();
        closestToWaypoint_ = d;
        stalledFrames_ = 0;
    } else if (++stalledFrames_ >= chaseStallFrames) {
        leave = true;
    }
    if (leave) {
        search_.reset();
        watchedWaypoint_ = -1;
        stalledFrames_ = 0;
        state_ = Chasing;
    }
}

// A walker that slides back down a bank, or is held where it stands, as often as it climbs
// would otherwise walk for ever, holding whoever waits for its end.
void NewPathfinder::checkHeadway()
{
    constexpr std::int32_t stallFrames = 600;
    const float d = modelDistance(currentGoal_);
    // A negative counter or a changed goal starts the measurement anew, so the 600 frames apply to
    // one goal at a time.
    if (framesWithoutHeadway_ < 0 || !samePoint(currentGoal_, headwayGoal_) || d < closestToGoal_ - 1.0f) {
        headwayGoal_ = currentGoal_;
        closestToGoal_ = d;
        framesWithoutHeadway_ = 0;
    } else if (++framesWithoutHeadway_ >= stallFrames) {
        if (NPCRecord* record = getNpcRecord(request_.npc))
            record->flags |= NPCFlag::PathBlocked;
        state_ = Failed;
    }
}

// Returns 0 when the walker touches its watched type and no approach angle was asked for; any
// other collision returns 1 and counts as an obstacle.
int NewPathfinder::onCollision()
{
    if ((request_.flags & PathFlag::ApproachAtAngle) || !walker_ || !walker_->touchesWatched()) {
        if (state_ == SteeringWhileSearching || state_ == CompletingSearch) {
            // During a search a collision stops the steering, and the search then runs in batches
            // until it is done.
            state_ = CompletingSearch;
        } else if (state_ != Blocked) {
            // A second collision before the next run() must not overwrite previousState_, or
            // handleBlocked() could no longer tell that waypoints were being followed.
            previousState_ = state_;
            state_ = Blocked;
        }
        return 1;
    }
    state_ = Arrived;
    // run() finishes an Arrived walk only if the current goal equals the final one; otherwise it
    // would steer on.
    currentGoal_ = finalGoal_;
    return 0;
}

// Marks the record before ending the process, so finish() cannot turn this walk into a success
// afterwards.
void NewPathfinder::fail()
{
    state_ = Failed;
    if (NPCRecord* record = getNpcRecord(request_.npc))
        record->flags |= NPCFlag::TravelEnded;
    pendingResult = 0;
    ItemProcess::fail();
}

void NewPathfinder::endUnsuccessful()
{
    fail();
}

// Calls the base class's fail() directly, because this class's own would reset the result to 0. If
// TravelEnded is already set, pendingResult stays as it was.
void NewPathfinder::finish()
{
    const NPCRecord* record = getNpcRecord(request_.npc);
    if (record && !(record->flags & NPCFlag::TravelEnded))
        pendingResult = 1;
    ItemProcess::fail();
}

// The target's number is only a placeholder for its item type, which replaces it when the target
// has a live item.
void NewPathfinder::watchTarget()
{
    walker_->setWatchedType(request_.targetNpc);
    if (request_.targetNpc >= 0 && request_.targetNpc < NPCRecord::tableSize)
        if (const Item* target = liveItem(request_.targetNpc))
            walker_->setWatchedType(target->type());
}

// Decides whether a blocked walk gives up or searches for a way round. If it does neither, the
// state stays Blocked and run() picks what follows.
void NewPathfinder::handleBlocked()
{
    NPCRecord* record = getNpcRecord(request_.npc);
    const bool hasTarget = request_.targetNpc >= 0;
    if (!hasTarget) {
        const Vector3 p = walker_->previousPosition();
        if (!(request_.flags & PathFlag::KeepGoalHeight))
            finalGoal_.z = p.z;
        float ground = finalGoal_.z;
        float slope = 0.0f;
        const bool found = walker_->probe(finalGoal_, shapeRadius_, ground, slope);
        const float v = std::fabs(p.z - ground);
        const float h = horizontalLength(finalGoal_ - p);
        // The factor is the tangent of 30 degrees, about 0.577: a goal 100 away whose ground lies
        // 60 higher or lower gives up, since 60 exceeds 57.7. A goal closer than 1.5 near radii
        // gives up whatever its height.
        if ((found && v >= std::tan(0.5235988f) * h) || h < 1.5f * nearRadius_) {
            if (record)
                record->flags |= NPCFlag::PathBlocked;
            state_ = Failed;
            return;
        }
    }
    if (search_ || hasTarget) {
        search_.reset();
        // Being blocked again before two waypoints were reached means that the last search brought
        // little, so the walk fails instead of searching without end.
        if (previousState_ == FollowingWaypoints && reachedWaypoints_ < 2) {
            if (record)
                record->flags |= NPCFlag::PathBlocked;
            state_ = Failed;
            return;
        }
        // A chaser searches toward where its target stands now.
        Vector3 t;
        if (hasTarget && targetPosition(t)) {
            finalGoal_.x = t.x;
            finalGoal_.y = t.y;
        }
        // A new search needs a walker on the ground; with another travel type the state stays
        // Blocked.
        if (walksOnGround()) {
            currentGoal_ = finalGoal_;
            if (const QOMovementCon* con = controller())
                startSearch(con->getMeshPositionRef(), currentGoal_);
            state_ = SteeringWhileSearching;
        }
    }
}

void NewPathfinder::followWaypoints()
{
    Vector3 waypoint;
    if (!search_ || !search_->waypointPoint(waypoint)) {
        state_ = Arrived;
        return;
    }
    currentGoal_ = waypoint;
    // With a reach radius of 40 and a step of 32 a waypoint counts as reached within 16, so the
    // walker does not cut corners by more than half a step.
    const float within = std::min(walker_->reachRadius(), search_->step() * 0.5f);
    if (modelDistance(waypoint) <= within) {
        ++reachedWaypoints_;
        if (search_->nextWaypoint(waypoint)) {
            currentGoal_ = waypoint;
        } else {
            // currentGoal_ still holds the last waypoint here. If that differs from the final
            // goal, run() has a walk without a live target steer the rest of the way.
            search_.reset();
            const NPCRecord* record = getNpcRecord(request_.npc);
            if (record && !(record->flags & NPCFlag::TravelEnded))
                pendingResult = 1;
            state_ = Arrived;
            return;
        }
    }
    steerToward(passWaypointsInReach(), true);
}

// A frame whose travel reaches past the reach radius passes, as a short frame passes the one
// waypoint within reach, every waypoint but the last that lies within that travel (no further
// along the path than twice it) and aims at the point of the next leg that far away, so that a
// walker keeps its pace and its path however long its frames. It passes none when the straight
// way to that point does not pass, or while the model lags. Answers the point to steer toward.
Vector3 NewPathfinder::passWaypointsInReach()
{
    QOMovementCon* con = controller();
    const float lead = leadDistance();
    // When the lead is no longer than the reach radius, the one-waypoint test in followWaypoints()
    // is enough.
    if (!con || lead <= walker_->reachRadius() || !modelKeepsUp(*con))
        return currentGoal_;
    const Vector3 model = con->getMeshPositionRef();
    Vector3 at = model;
    Vector3 legEnd = currentGoal_;
    float along = 0.0f;
    int passed = 0;
    Vector3 next;
    while (horizontalLength(legEnd - model) < lead && along < 2.0f * lead
           && search_->waypointAfter(passed + 1, next)) {
        along += horizontalLength(legEnd - at);
        at = legEnd;
        legEnd = next;
        ++passed;
    }
    if (passed == 0)
        return currentGoal_;
    Vector3 aim = legEnd;
    const Vector3 u = at - model;
    const Vector3 v = legEnd - at;
    const float vv = v.x * v.x + v.y * v.y;
    const float uv = u.x * v.x + u.y * v.y;
    const float uu = u.x * u.x + u.y * u.y;
    if (vv > 0.0f && uu < lead * lead) {
        // Solves |u + v·t| = lead for the point on the next leg that lies exactly one lead away.
        // For u = (30, 0), v = (0, 80) and a lead of 50, t is 0.5 and the aim (30, 40). The test
        // uu < lead² keeps the root real and t positive; from t = 1 on, the leg's end itself is
        // the aim.
        const float t = (-uv + std::sqrt(uv * uv - vv * (uu - lead * lead))) / vv;
        if (t < 1.0f)
            aim = at + v * t;
    }
    if (!con->allIntermediatePass(con->getPositionRef(), aim))
        return currentGoal_;
    // The search moves on only now that the aim is known to pass. Each waypoint skipped is counted
    // as reached, because handleBlocked() judges progress by that count.
    for (; passed > 0 && search_->nextWaypoint(currentGoal_); --passed)
        ++reachedWaypoints_;
    return aim;
}

// Needs a non-null search_. While the NPC still steers, one step is run per frame to spread the
// cost; once it waits in CompletingSearch, searchBatch steps are run, at least one.
void NewPathfinder::advanceSearch()
{
    if (!search_->done()) {
        const int steps = state_ == CompletingSearch ? std::max(request_.searchBatch, 1) : 1;
        if (!search_->runSearch(steps)) {
            state_ = Failed;
            return;
        }
    }
    // The walker may have moved since the search began, so it joins the path at the waypoint
    // nearest its model, not at the first.
    if (search_->done() && (state_ == SteeringWhileSearching || state_ == CompletingSearch)) {
        reachedWaypoints_ = 0;
        if (const QOMovementCon* con = controller())
            search_->pickNearestWaypoint(con->getMeshPositionRef());
        Vector3 waypoint;
        if (search_->waypointPoint(waypoint))
            currentGoal_ = waypoint;
        state_ = FollowingWaypoints;
    }
}

void NewPathfinder::run()
{
    if (ended_)
        return;
    if (!walker_ || !walker_->present()) {
        walker_ = makeWalker(request_.npc);
        if (!walker_ || !walker_->present()) {
            endUnsuccessful();
            return;
        }
        walker_->setOwner(this);
        watchTarget();
        // The search probes with the walker; the one it held is gone.
        if (search_)
            search_->setWalker(walker_.get());
    }
    // A step callback that returns false ends the walk with result 1, through the base class so
    // that the result is kept.
    if (request_.stepCallback) {
        const auto step = FrameCallbackTable::get(request_.stepCallback).walkStep;
        if (step && !step(request_.npc, request_.targetNpc)) {
            pendingResult = 1;
            ItemProcess::fail();
            return;
        }
    }
    // Remembers the last speed above zero, so leadDistance() still has one when the NPC is
    // standing.
    if (const QOMovementCon* con = controller(); con && con->currentSpeed() > 0.0f)
        walkSpeed_ = con->currentSpeed();
    NPCRecord* record = getNpcRecord(request_.npc);
    // Both words are read through their pointers on each run, so they must outlive the process.
    // The walk ends without success when the watched value changes, the countdown reaches 0 or the
    // NPC has no hit points.
    if (!record || (request_.watchWord && *request_.watchWord != request_.watchValue)
        || (request_.countdownWord && *request_.countdownWord == 0) || record->hitPoints == 0) {
        endUnsuccessful();
        return;
    }
    const bool targetLive = request_.targetNpc >= 0 && liveItem(request_.targetNpc);

    // Blocks are handled first, so that a search started for one already advances in the same
    // frame.
    if (state_ == Blocked)
        handleBlocked();
    if (state_ == FollowingWaypoints)
        followWaypoints();
    if (search_ && (state_ == FollowingWaypoints || state_ == SteeringWhileSearching || state_ == CompletingSearch))
        advanceSearch();
    if (targetLive && state_ == FollowingWaypoints)
        checkChasePath();
    // Completing a search that was never built (a chaser, start and goal in one cell) or is gone:
    // steer straight, as a walk without memory for its search does; a chaser chases again below.
    if (state_ == CompletingSearch && !search_)
        state_ = Steering;

    if (state_ != Failed) {
        // A chaser keeps to the waypoints of a search round what blocked it (checkChasePath); with
        // none it heads for the target again.
        if (targetLive && state_ != Chasing && state_ != SteeringWhileSearching && state_ != CompletingSearch &&
            state_ != FollowingWaypoints)
            state_ = Chasing;
        // Starts the search put off by the constructor, once only, from where the NPC is now.
        if (state_ == Steering && searchOnGround_ && walksOnGround()) {
            searchOnGround_ = false;
            if (const QOMovementCon* con = controller())
                startSearch(con->getPositionRef(), finalGoal_);
            if (search_)
                state_ = SteeringWhileSearching;
        }
        switch (state_) {
        case Steering:
        case SteeringWhileSearching:
            if (walker_ && modelDistance(requestGoal_) <= walker_->reachRadius())
                state_ = Arrived;
            else
                steerToward(requestGoal_, false);
            break;
        // Only a block that handleBlocked() left standing, on a walk without a live target, gets
        // here.
        case Blocked:
            if (request_.flags & PathFlag::GiveUpWhenBlocked) {
                record->flags |= NPCFlag::TravelEnded;
                state_ = Failed;
            } else {
                state_ = Steering;
            }
            break;
        case Chasing: {
            Vector3 goal;
            if (!chaseTarget(goal)) {
                state_ = Failed;
                break;
            }
            chaseGoal_ = currentGoal_ = goal;
            if (modelDistance(goal) <= walker_->reachRadius()) {
                finish();
                return;
            }
            steerToward(goal, false);
            break;
        }
        default:
            break;
        }
    }
    if (!targetLive && state_ != Failed && state_ != Arrived)
        checkHeadway();
    if (state_ == Arrived) {
        if (samePoint(currentGoal_, finalGoal_)) {
            finish();
            return;
        }
        currentGoal_ = finalGoal_;
        state_ = Steering;
    }
    if (state_ == Failed) {
        // Flag and result are set before the partial path is tried, so a walk that then ends at
        // the best cell still reports 0 while the flag stays set.
        record->flags |= NPCFlag::TravelEnded;
        pendingResult = 0;
        if ((request_.flags & PathFlag::UsePartialPath) && search_ && search_->best() >= 0) {
            // The walk ends at the reachable cell nearest the goal.
            if (search_->useBestAsGoal()) {
                search_->bestPoint(finalGoal_);
                state_ = CompletingSearch;
                return;
            }
        }
        fail();
    }
}

// ended_ lets the release run once; a repeated call goes only to the base class. The done callback
// is called only while the NPC still has a live item, whereas the highway manager is told in
// either case.
void NewPathfinder::terminate()
{
    if (!ended_) {
        ended_ = true;
        if (activePathfinder == this)
            activePathfinder = nullptr;
        search_.reset();
        NPCRecord* record = getNpcRecord(request_.npc);
        // Pairs with the increment in the constructor; the test for a positive count keeps it from
        // going below zero.
        if (busy_ && record && record->moverCount > 0)
            --record->moverCount;
        if (Item* item = liveItem(request_.npc)) {
            if (item->flags() & Item::flagShown)
                if (QOMovementCon* con = controller())
                    con->clearCollisionCallback();
            if (request_.doneCallback)
                if (const auto done = FrameCallbackTable::get(request_.doneCallback).walkDone)
                    done(ItemHandle(item));
        }
        if (busy_)
            logMessage("path: NPC %d %s", request_.npc, pendingResult ? "arrived" : "failed");
        busy_ = false;
        if (walker_ && walker_->owner() == this)
            walker_->setOwner(nullptr);
        if (highwayManager)
            highwayManager->onStraightWalkEnded(request_.npc, pendingResult != 0);
    }
    ItemProcess::terminate();
}

// Returns the process even when its constructor has already failed it, so a non-null result does
// not mean that the NPC is walking.
NewPathfinder* startPathfinder(int npc, float goalX, float goalY, std::int32_t moveMode, std::int32_t* countdownWord,
                               std::int32_t* watchWord, std::int32_t watchValue, std::uint32_t flags,
                               float arrivalDistance, std::int32_t targetNpc, float approachAngle,
                               std::int32_t stepCallback, std::int32_t doneCallback)
{
    PathRequest r;
    r.npc = npc;
    r.goalX = goalX;
    r.goalY = goalY;
    r.goalZ = 0.0f;
    r.moveMode = moveMode;
    r.countdownWord = countdownWord;
    r.watchWord = watchWord;
    r.watchValue = watchValue;
    r.flags = flags;
    r.arrivalDistance = arrivalDistance;
    r.targetNpc = targetNpc;
    r.approachAngle = approachAngle;
    r.stepCallback = stepCallback;
    r.doneCallback = doneCallback;
    r.searchBatch = 3;
    r.searchBudget = 20;
    return new NewPathfinder(r);
}

// Walks to a point with move mode 0, no target, no watched words and no callbacks.
NewPathfinder* startPathfinderSimple(int npc, float goalX, float goalY, std::uint32_t flags, float arrivalDistance)
{
    return startPathfinder(npc, goalX, goalY, 0, nullptr, nullptr, 0, flags, arrivalDistance, -1, 0.0f, 0, 0);
}
