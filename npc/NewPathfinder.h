#pragma once
// The process that walks one NPC (or the avatar) to a goal point or to another NPC. It steers the
// walker's movement controller straight at its goal one reach radius at a time (or one frame's
// travel, when that is longer) and, on the ground, runs a grid search (PathSearch) between start
// and goal a few cells a frame; the found cells become waypoints, of which a long frame passes all
// that its travel reaches. It ends on arrival, on failure, when the request's countdown or watch word
// says so, or when the walker dies; a failed end sets NPCFlag::TravelEnded. While it runs the
// walker's moverCount is one higher and the controller's collision callback is entry 9.
// The avatar has at most one pathfinder: a new one fails the one before, and the right mouse
// button cancels it.
//
// Saved layer, after the ItemProcess record: version 6, the walker (NPC, target NPC, approach
// radius, approach angle), seven vectors (start twice, final goal, current goal, request goal,
// reserved, approach offset), move mode, the Alternate flag word, countdown and watch words (NPC
// field offsets, -1 none), watch value, yaw at start, the unit direction to the goal, eight words
// (arrival distance, flags, reserved, state, previous state, near radius, shape radius, reserved),
// the last chase goal, a byte (1: a search record follows) and the search, step and done callback
// indices, success word, reached waypoints, search batch, search budget and a reserved word.

#include "core/Vector3.h"
#include "npc/PathRequest.h"
#include "world/ItemProcess.h"

#include <cstdint>
#include <memory>

class PathSearch;
class PathWalker;
class QOMovementCon;

class NewPathfinder : public ItemProcess {
public:
    static constexpr int type = 1;
    static constexpr std::uint32_t layerVersion = 6;
    static constexpr int collisionCallbackIndex = 9;

    enum State : std::int32_t {
        Arrived = 0,
        Steering = 1,
        Blocked = 5,
        CompletingSearch = 6,
        Chasing = 7,
        SteeringWhileSearching = 9,
        FollowingWaypoints = 10,
        Failed = 11,
    };

    // The walker binding of an NPC; the game's binds its collision object. Tests install their own.
    using WalkerSource = std::unique_ptr<PathWalker> (*)(int npc);
    static void setWalkerSource(WalkerSource source);
    // Installs the collision callback (entry 9) with the movement controllers.
    static void registerCallbacks();

    // For the save-game factory (and a walk made active by hand).
    NewPathfinder();
    // Starts the walk the request describes; fails at once without the walker's live item shown
    // with a collision object.
    explicit NewPathfinder(const PathRequest& request);
    ~NewPathfinder() override;

    void run() override;
    void terminate() override;
    // The failure hook: state Failed, TravelEnded set, success cleared, and the process ends.
    void fail() override;
    int save(std::FILE* file) override;
    // 0 for a refused ItemProcess record, another version, an NPC outside the table, a countdown or
    // watch word that names no saved NPC field, an unknown state or callback, or a damaged search.
    int load(std::FILE* file) override;
    // Binds the walker's collision object again; fails the walk when it is gone.
    void postLoad() override;
    bool canRun() override { return true; }

    // Becomes the avatar's active pathfinder, failing the one before.
    void makeActive();
    static NewPathfinder* active();
    // Fails the active pathfinder, if any, with its success word cleared.
    static void cancelActive();

    // The collision callback's answer for this walk: 1 blocked, 0 arrived at the target.
    int onCollision();

    // The point a chaser walks to: walker at p, target at t, approach offset o (see the source).
    static Vector3 chaseGoal(const Vector3& p, const Vector3& t, const Vector3& o, float shapeRadius,
                             float approachRadius, bool atAngle);

    const PathRequest& request() const { return request_; }
    std::int32_t state() const { return state_; }
    std::int32_t success() const { return pendingResult; }
    const Vector3& finalGoal() const { return finalGoal_; }
    const Vector3& currentGoal() const { return currentGoal_; }
    const Vector3& approachOffset() const { return approachOffset_; }
    float approachRadius() const { return approachRadius_; }
    const PathSearch* search() const { return search_.get(); }
    int reachedWaypoints() const { return reachedWaypoints_; }

    // 1 on a successful end; cancelling clears it.
    std::int32_t pendingResult = 0;

private:
    static std::unique_ptr<PathWalker> makeWalker(int npc);
    QOMovementCon* controller() const;
    // Steers the controller toward point (see the source); horizontal measures d without height.
    void steerToward(const Vector3& point, bool horizontal);
    // The model is within a quarter reach radius of the controller's position (horizontally).
    bool modelKeepsUp(const QOMovementCon& con) const;
    // How far along the way a steering command reaches (see the source).
    float leadDistance() const;
    // Passes the waypoints this frame's travel reaches (see the source).
    Vector3 passWaypointsInReach();
    // The horizontal distance from the controller's model to point.
    float modelDistance(const Vector3& point) const;
    // The target's position, moved by whole map widths to lie near the walker; false without it.
    bool targetPosition(Vector3& t) const;
    bool chaseTarget(Vector3& goal) const;
    // Sends a chaser on waypoints back to the chase (see the source).
    void checkChasePath();
    // Fails a walk to a point that has come no nearer its current goal for stallFrames frames.
    void checkHeadway();
    void startSearch(const Vector3& from, const Vector3& to);
    bool walksOnGround() const;
    void endUnsuccessful();
    // Sets the walker's physics object to watch for the target's item (the target's number, -1 for
    // none, without a live item): touching it ends the walk. The object keeps no such state across a
    // save, nor does a walker fetched again.
    void watchTarget();
    // Ends the walk: successful unless the walker's TravelEnded is set.
    void finish();
    void handleBlocked();
    void followWaypoints();
    void advanceSearch();
    bool readLayer(std::FILE* file);

    PathRequest request_;
    std::unique_ptr<PathWalker> walker_;
    std::int32_t state_ = Steering;
    std::int32_t previousState_ = Steering;
    float startYaw_ = 0.0f;
    Vector3 startPosition_;
    Vector3 requestGoal_, finalGoal_, currentGoal_;
    Vector3 direction_;
    Vector3 chaseGoal_;
    float approachRadius_ = 0.0f;
    Vector3 approachOffset_;
    // Construction never sets it; 0 switches the near test of a blocked walk off.
    float nearRadius_ = 0.0f;
    float shapeRadius_ = 0.0f;
    std::int32_t reachedWaypoints_ = 0;
    // A chaser's progress toward its waypoint: the waypoint cell, the nearest it came to it and
    // the frames since it last came nearer. Not saved: a loaded walk counts afresh.
    std::int32_t watchedWaypoint_ = -1;
    float closestToWaypoint_ = 0.0f;
    std::int32_t stalledFrames_ = 0;
    // A walk to a point's headway: the goal it heads for, the nearest it came to it and the frames
    // since it last came nearer. Not saved.
    Vector3 headwayGoal_;
    float closestToGoal_ = 0.0f;
    std::int32_t framesWithoutHeadway_ = -1;
    // The walker's speed when last seen moving (units a second; its controller's speed drops to 0
    // whenever it stands between two commands). Not saved.
    float walkSpeed_ = 0.0f;
    std::unique_ptr<PathSearch> search_;
    std::uint32_t constructed_ = 0;
    // The walk raised moverCount and has not lowered it yet.
    bool busy_ = false;
    bool ended_ = false;
    // The walk started off the ground (afloat, falling, sliding) without a target: it lays its
    // search once the walker stands on the ground. Not saved.
    bool searchOnGround_ = false;
};

// A request with goal height 0, search batch 3 and budget 20, walked by a new NewPathfinder.
NewPathfinder* startPathfinder(int npc, float goalX, float goalY, std::int32_t moveMode, std::int32_t* countdownWord,
                               std::int32_t* watchWord, std::int32_t watchValue, std::uint32_t flags,
                               float arrivalDistance, std::int32_t targetNpc, float approachAngle,
                               std::int32_t stepCallback, std::int32_t doneCallback);
// The same with every other field 0 and no target.
NewPathfinder* startPathfinderSimple(int npc, float goalX, float goalY, std::uint32_t flags, float arrivalDistance);
