#pragma once
// The process that moves one walking, running, swimming, climbing, jumping, falling or sliding
// item: a short queue of movement commands, steps searched under collision against the ground and
// water, limited-rate turning, ballistic falls and jumps, and the movement animations whose stride
// and period set the speed. The item and its world are reached through a MovementBody.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class Element;
class MonoScreen;
class MovementBody;
class MovingSupport;
struct AnimRequest;


struct GroundRecord {
    float height = -1.0f;     // -1 or 3.4028235e38: none
    float slope = 0.0f;       // rise per unit
    Vector3 normal{0.0f, 0.0f, 1.0f};
    float water = 0.0f;
    std::int16_t onNpc = 0;
    std::int16_t surfaceKind = 0;
};

struct InterruptRecord {
    std::int32_t travelType = 0;   // SLIDE or FALL
    Vector3 position;
    GroundRecord ground;
};

struct MovementCommand {
    std::int32_t kind = 0;
    Vector3 target;
    float pitch = 0.0f;
    float yaw = 0.0f;
    std::int32_t animation = -1;
    std::int32_t run = 0;
};

struct MovementCallback {
    std::int32_t index = 0;   // FrameCallbackTable entry, 0 none
    std::int32_t first = 0;
    std::int32_t second = 0;
};

class QOMovementCon : public ItemProcess {
public:
    enum TravelType : std::int16_t { WALK = 0, RUN, TREADWATER, SWIM, FLY, JUMP, SLIDE, FALL, LADDER };
    enum Movement : std::int16_t {
        IDLE = 0, FORWARD, BACKWARD, LEFT, RIGHT, TURNLEFT, TURNRIGHT, DIVE, MOVETO, STEEP, CLIMB, JUMPING, FIXUP
    };
    static constexpr std::int32_t ProcType = 82;
    static constexpr float Gravity = 627.2f;
    static constexpr int QueueSlots = 10;
    static constexpr int QueueLimit = 9;
    static constexpr int TravelTypes = 9;
    static constexpr int Movements = 13;
    // Stride passes a loaded record may ask for.
    static constexpr int MaxStrideTries = 16;

    enum Ability : std::uint32_t {
        PlayerCon = 0x1, AvoidLand = 0x2, AvoidWater = 0x4, TreadWater = 0x8, Swim = 0x10, Climb = 0x20,
        Dive = 0x40, Banking = 0x80, FallWalk = 0x100, NoCollis = 0x200, NoAnim = 0x400, NoShadow = 0x800,
        SleepOffScreen = 0x1000, TurnFirst = 0x2000, GroundAligned = 0x8000
    };
    enum State : std::uint32_t {
        Moving = 0x1, Turning = 0x2, Diving = 0x4, Rolling = 0x8, Executing = 0x10, Interrupt = 0x20,
        Stuck = 0x40, Slaved = 0x80, SlaveRunning = 0x100, SlaveRate = 0x200, AnimHold = 0x400,
        EndSlave = 0x800, Landing = 0x1000, OnSupport = 0x4000, DeepWater = 0x8000, WaterKind2 = 0x10000,
        WaterKind1 = 0x20000, Paused = 0x40000, QueueHold = 0x80000
    };

    // Milliseconds of the system tick count; replaceable for tests, null restores the platform's.
    using TickSource = std::uint32_t (*)();
    static void setTickSource(TickSource source);
    static bool hasTickSource();
    // On while the avatar carry-over file is written or read: the record leaves out both handles.
    static void setCarryOver(bool on);
    // The global speed factor of controllers whose item has base type 0.
    static void setSpeedFactor(float factor);
    static bool isValidHeight(float h) { return h != -1.0f && h != 3.4028235e38f; }
    static Quaternion orientationFromNormal(const Vector3& n);
    static float easeCosine(float t, float scale);

    QOMovementCon();
    ~QOMovementCon() override;

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    // Binds the item through its body (not owned); refused unless the item is in the fast area.
    virtual bool setItem(MovementBody* body);
    // The same with a body the controller keeps (replacing one it kept before); a refused body is
    // dropped.
    bool setOwnedItem(std::unique_ptr<MovementBody> body);
    // Binds the item of a controller read back from a saved game through a body it keeps; the
    // recorded motion (position, heading, size, state, shadow) stays as saved, and the model made
    // again takes back its collision cylinder and collision position. Refused unless the body is in
    // the fast area and holds the recorded item. The model stands again where the record saw it
    // drawn.
    bool rebindOwnedItem(std::unique_ptr<MovementBody> body);
    MovementBody* body() const { return body_; }
    // The bound item's handle (empty before binding); its Element, or null while it has none.
    const ItemHandle& getItemRef() const { return item_; }
    Element* getModel() const;
    // Seat use of NPC controllers; nothing in the base.
    virtual void actionHook1() {}
    virtual void actionHook2() {}

    // Queueing; false when nine commands wait.
    virtual bool moveForward(std::int32_t animation, std::int32_t run);
    virtual bool moveBackward(std::int32_t animation, std::int32_t run);
    virtual bool moveLeft(std::int32_t animation, std::int32_t run);
    virtual bool moveRight(std::int32_t animation, std::int32_t run);
    virtual bool climb();
    virtual bool jumpTo(const Vector3& point);
    bool queueCommand(const MovementCommand& command);
    int queuedCount() const { return queueCount_; }
    virtual bool moveTo(const Vector3& point, std::int32_t animation, std::int32_t run, bool queue);
    virtual bool moveToward(const Vector3& point, const Vector3& face, std::int32_t animation, std::int32_t run);
    // True when every point from from toward to at multiples of the scaled cylinder radius passes
    // the standing test (the check moveToward makes of its way).
    bool allIntermediatePass(const Vector3& from, const Vector3& to);
    // Every point counts as reachable for the plain controller.
    virtual bool isReachable(const Vector3&, const Vector3&, float, float) { return true; }
    virtual void resetCommands(bool clearTurns);
    virtual void stop(bool reapply);
    virtual bool isIdle() const;

    // Turning.
    virtual bool pitchTowardPoint(const Vector3& point, float limit);
    virtual bool setTargetPitch(float angle);
    virtual void facePoint(const Vector3& point, std::int32_t animation);
    virtual bool setTargetYaw(float angle, std::int32_t animation, bool exact);
    virtual bool turnTowardPoint(const Vector3& point);
    virtual bool setTargetRoll(float angle);
    virtual std::int16_t classifyHeading(float yaw, float& outYaw) const;
    virtual void turnYaw(float dt);
    virtual void turnPitch(float dt);
    virtual void turnRoll(float dt);

    virtual void setCylinder(float radius, float height);
    // The scaled cylinder.
    void getCylinder(float& radius, float& height) const
    {
        radius = radiusScaled_;
        height = heightScaled_;
    }
    void setScale(float scale);
    float getScale() const { return scale_; }
    float getRadius() const { return radius_ * scale_; }
    void setPitch(float a) { pitch_ = a; }
    void setYaw(float a);
    float getPitch() const { return pitch_; }
    float getYaw() const { return yaw_; }
    float getTargetPitch() const { return targetPitch_; }
    float getTargetYaw() const { return targetYaw_; }
    float getRoll() const { return roll_; }
    const Quaternion& orientation() const { return orientation_; }
    const Vector3& getPositionRef() const { return cylinderPos_; }
    const Vector3& getMeshPositionRef() const { return meshPos_; }
    const Vector3& getLastPositionRef() const { return lastPos_; }
    void setLastPosition(const Vector3& p) { lastPos_ = p; }

    std::int16_t getTravelType() const { return travelType_; }
    std::int16_t getMovement() const { return movement_; }
    virtual void setTravelType(std::int16_t type, bool force);
    void setTravelAnimations(const std::int32_t ids[Movements], int type);
    virtual void setDefaultTravelAnimations();
    std::int32_t travelAnimation(int type, int movement) const { return travelAnims_[type][movement]; }
    void beginAnimationOverride();
    void endAnimationOverride();

    void setCollisionCallback(std::int32_t index, std::int32_t first, std::int32_t second);
    void clearCollisionCallback() { collisionCallback_ = {}; }
    void setDoneCallback(std::int32_t index, std::int32_t first, std::int32_t second);
    void clearDoneCallback() { doneCallback_ = {}; }
    // Collision callback: (first, second, item). Done callback: (travel type, movement, item,
    // failed, first, second). Both are kept by index, so a loaded game finds them again.
    using CollisionHook = void (*)(std::int32_t first, std::int32_t second, const ItemHandle& item);
    using DoneHook = void (*)(int travelType, int movement, const ItemHandle& item, int failed, std::int32_t first,
                              std::int32_t second);
    static void setCollisionHook(std::int32_t index, CollisionHook hook);
    static void setDoneHook(std::int32_t index, DoneHook hook);

    virtual void dispatchEvent(std::int32_t animation, std::int32_t value, std::int32_t kind, std::int32_t argument);
    // Plays the item's footstep through the installed player unless a skip is counted down.
    virtual void playFootstep();
    // The footstep marker of a movement animation (the animation and the marker's value, which
    // names the foot); the plain controller plays its footstep.
    virtual void footstep(std::int32_t /*animation*/, std::int32_t /*foot*/) { playFootstep(); }
    // The footfall sound routine (surface row or -1, walker); set by the game.
    using FootstepPlayer = int (*)(int surface, const ItemHandle& walker);
    static void setFootstepPlayer(FootstepPlayer player);
    static bool hasFootstepPlayer();
    // Whether a scripted camera overrides the view; while it does, controllers that sleep
    // off-screen keep running. Set by the game; none answers false.
    using CameraOverrideCheck = bool (*)();
    static void setCameraOverrideCheck(CameraOverrideCheck check);
    static bool hasCameraOverrideCheck();
    // The movement controller of an item, for the animation marker callbacks; set by the game.
    using ControllerLookup = QOMovementCon* (*)(const ItemHandle& item);
    static void setControllerLookup(ControllerLookup lookup);
    static bool hasControllerLookup();
    // The item's movement controller through the installed lookup; null without one.
    static QOMovementCon* controllerOf(const ItemHandle& item);
    // Fills the movement entries (6 contact events, 17 footsteps) of the frame callback table.
    static void registerFrameCallbacks();

    // Ground, water and placement.
    virtual void probeGround(GroundRecord& record, const Vector3& point);
    // The standing test: probes the ground under the candidate into record and answers whether
    // the controller may stand there; the candidate comes back where it would stand (a flyer may be
    // raised onto ground, see groundAboveCandidate).
    virtual bool canStandAt(const Vector3& from, Vector3& candidate, GroundRecord& record);
    // canStandAt on a copy of the point.
    bool canMoveTo(const Vector3& from, const Vector3& to, GroundRecord& record);
    virtual bool classifyMove(const Vector3& from, Vector3& to, GroundRecord& record, InterruptRecord& interrupt,
                              std::int16_t& travelType);
    virtual void applyGround(const Vector3& point, const GroundRecord* record);
    virtual void checkGround();
    virtual void setPosition(const Vector3& point, bool updateCollision, bool contacts);
    virtual void placeModel(const Vector3& point);
    virtual void applyOrientation(float dt);
    virtual bool teleport(const Vector3& point, float yaw, float tolerance, bool keepHeight);
    virtual bool cacheIn(const Vector3& point, float yaw, bool keepHeight);
    // Seats the character on the nearest chair, or lays it on the nearest bed, as its body is
    // bound; the plain controller leaves it where it is.
    virtual void sitInNearestChair() {}
    virtual void lieInNearestBed() {}
    // The model's offset from the body; the plain controller has none.
    virtual bool getModelOffset(Vector3&) { return false; }
    // Landed in water; the plain controller makes no splash.
    virtual void onEnterWater() {}
    void showShadow();
    void hideShadow();
    void setShadowStrength(int value);
    const ItemHandle& shadowItem() const { return shadow_; }
    int shadowStrength() const { return shadowStrength_; }

    // Steps.
    virtual void startNextCommand();
    virtual void handleInterrupt();
    virtual bool startStep(int direction);
    virtual bool startJump(const Vector3& target);
    virtual void execute(float dt);
    virtual void pullMeshToCylinder();
    virtual void stepDone();
    // Falls on from the body's point toward the cylinder (where it lands) in the movement it had,
    // then takes the travel type afterFall.
    void resumeFall(const Vector3& from, std::int16_t movement, std::int16_t afterFall);

    // Slave motion and climbing.
    void beginSlave();
    void requestEndSlave();
    void slaveTo(std::int32_t animation, const Vector3& offset, const Vector3& start, const Vector3& target,
                 std::int32_t duration, bool rateMode, float speed);
    virtual void endSlave();
    virtual bool startClimb();
    virtual void alignClimb(const Vector3& from, const Vector3& to);
    // Of the jump animations 479, 480 and 481 the one whose root travels the horizontal length
    // closest to from..to slaves the model from from to toContact; distance takes its take-off
    // distance (21, 36 or 52, scaled). Nothing is pending when no jump animation can be had.
    virtual void alignJump(const Vector3& from, const Vector3& to, const Vector3& toContact, float& distance);

    // The collision log: lines go to "collis.log" in the log folder only for a controller whose
    // item's base type is CollisionLogType, which no base type is (-1), so nothing is written.
    static constexpr std::int32_t CollisionLogType = -1;
    // The game folder, ending in a separator; without one no log is written.
    static void setCollisionLogFolder(const std::string& folder);
    void collisionLog(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // Pause suspends the controller and its model's animation and empties the queue.
    void pause();
    void resume() override;
    bool isPaused() const { return hasState(Paused); }
    void setSwimSpeed(float speed) { swimSpeed_ = speed; }
    // The moving support ridden (null: found again through the support list when next needed),
    // and the on-support state.
    void setSupport(MovingSupport* support) { support_ = support; }
    MovingSupport* support() const { return support_; }
    void setOnSupport(bool on) { state_ = on ? (state_ | OnSupport) : (state_ & ~OnSupport); }
    bool onSupport() const { return hasState(OnSupport); }
    // Sets or clears state bits.
    void setStateBits(std::uint32_t bits, bool on) { state_ = on ? (state_ | bits) : (state_ & ~bits); }
    // Collision off (NoCollis) or back on.
    void setCollisionOff(bool off) { abilities_ = off ? (abilities_ | NoCollis) : (abilities_ & ~NoCollis); }

    // Animations and speed.
    virtual void selectAnimation(std::int32_t animation);
    virtual void resetAnimation() { pendingAnim_ = currentAnim_; }
    virtual bool playMovementAnimation(bool immediate);
    virtual void fillAnimRequest(AnimRequest& request);
    virtual void updateSpeed();
    // The step under way runs at this speed (units a second) at once, whatever its animation's
    // stride; the next animation chosen sets the speed again.
    void setStepSpeed(float unitsPerSecond);
    virtual bool startLandingAnimation();

    // The debug panel's 22 lines.
    std::vector<std::string> debugPanel() const;
    // The debug panel on the monochrome page: it shows the debug controller, the first bound to an
    // item of the panel's item type (the setting MoveSysMonoType, copied at each construction), and
    // is redrawn by that controller's run at most every 100 ms while the page is open.
    static void setMonoType(std::int32_t type) { monoType_ = type; }
    static QOMovementCon* debugController() { return debugController_; }
    static void openDebugPanel();
    static void closeDebugPanel();
    static bool debugPanelOpen();
    static const MonoScreen& debugPage();
    std::int32_t debugType() const { return debugType_; }

    std::uint32_t abilities() const { return abilities_; }
    void setAbilities(std::uint32_t a) { abilities_ = a; }
    std::uint32_t state() const { return state_; }
    const GroundRecord& ground() const { return ground_; }
    float currentSpeed() const { return currentSpeed_; }
    // Seconds of tick time that the latest run moved the controller by (0 before its second run).
    float lastStepSeconds() const { return lastStep_; }
    float targetSpeed() const { return targetSpeed_; }
    float strideDistance() const { return strideDist_; }
    float stridePeriod() const { return stridePeriod_; }
    float airTime() const { return airTime_; }
    float verticalSpeed() const { return verticalSpeed_; }
    float horizontalSpeed() const { return horizontalSpeed_; }
    std::int32_t currentAnimation() const { return currentAnim_; }
    std::int32_t pendingAnimation() const { return pendingAnim_; }
    std::int32_t animStartTime() const { return animStart_; }
    std::int32_t animBlend() const { return animBlend_; }
    std::int32_t failedSteps() const { return failedSteps_; }
    // How many failed steps in a row walkers treat as being stuck (the 16-bit value, 3).
    std::int32_t failedStepLimit() const { return value16_; }
    // The turning threshold: on foot, setTargetYaw ignores turns no larger than it (radians).
    void setWalkingTurnTolerance(float t) { turnTolerance_ = t; }
    float walkingTurnTolerance() const { return turnTolerance_; }
    void setFootstepSkip(int n) { footstepSkip_ = n; }
    // Max Step Height (unscaled) and the steepest walkable slope angle (radians).
    float stepHeight() const { return maxStep_; }
    void setStepHeight(float height) { maxStep_ = height; }
    float slopeLimit() const { return slideAngle_; }
    // The height tolerance: the largest drop (unscaled) below a point that the controller accepts
    // when it places itself there, and beyond which a walk turns into a fall.
    float heightTolerance() const { return maxDrop_; }
    void setHeightTolerance(float height) { maxDrop_ = height; }
    int footstepSkip() const { return footstepSkip_; }

protected:
    static std::uint32_t tick();
    // One footfall of the bound item through the installed player (surface row or -1 for the
    // ground's own); the surface it answers, -1 without a player or item.
    int playFootstepSurface(int surface) const;
    // Lock flags carried by the movement animation requests; none in the plain controller.
    virtual std::uint32_t movementLockFlags() const { return 0; }
    // In FLY, SWIM and TREADWATER a candidate keeps its height; ground above it (read only for a
    // solid body) refuses it unless this answers true, which may raise the candidate onto the
    // ground. The plain controller refuses.
    virtual bool groundAboveCandidate(Vector3& /*candidate*/, float /*groundHeight*/) const { return false; }
    bool hasAbility(std::uint32_t a) const { return (abilities_ & a) != 0; }
    bool hasState(std::uint32_t s) const { return (state_ & s) != 0; }
    bool onFoot() const { return travelType_ == WALK || travelType_ == RUN; }
    float scaled(float v) const { return v * scale_; }
    Vector3 bodyTurned(const Vector3& v) const;
    void executeSlaved();
    // A chosen clip that carries root motion slaves the controller to it.
    void startRootMotion();
    void swimRise();
    void callCollision();
    void callDone(int failed);
    // Walks toward target at once: the whole way, a third, a ninth; everyRadius checks every
    // cylinder radius of the way too.
    bool stepAlongLine(const Vector3& target, std::int32_t animation, std::int32_t run, bool everyRadius);
    std::int16_t walkOrRun() const { return runFlag_ == 1 ? RUN : WALK; }

    MovementBody* body_ = nullptr;
    std::unique_ptr<MovementBody> ownedBody_;
    bool firstRun_ = true;
    // Where the last load's record saw the model drawn, until the rebinding puts it there.
    bool modelPlaceLoaded_ = false;
    Vector3 loadedModelPlace_;

    // Takes the debug panel when none shows a controller and the bound item is of the panel's type.
    void claimDebugPanel();
    // "QOMovementCon(<NPC name>)" for a body with an NPC name; the name stays otherwise.
    void nameAfter(const MovementBody& body);
    void drawDebugPanel(std::uint32_t now);
    std::uint32_t panelDrawnAt_ = 0;
    bool panelDrawn_ = false;
    static inline std::int32_t monoType_ = 0;
    static inline QOMovementCon* debugController_ = nullptr;

    void copyState(const QOMovementCon& o);
    // The movement clip's blend (ms); the speed ramps over the same time.
    void setAnimBlend(std::int32_t ms) { animBlend_ = speedRamp_ = ms; }

    std::uint32_t abilities_ = TreadWater | Swim | Climb | FallWalk;
    std::uint32_t state_ = 0;
    GroundRecord ground_;
    ItemHandle item_;
    std::int32_t baseType_ = 0;
    ItemHandle shadow_;
    float shadowScale_ = 1.0f;
    Vector3 shadowPos_, shadowPrevPos_;
    Quaternion shadowOrient_ = Quaternion::identity, shadowPrevOrient_ = Quaternion::identity;
    int shadowStrength_ = 64;
    int shadowValue_ = 0;
    Quaternion orientation_ = Quaternion::identity;
    std::int16_t travelType_ = WALK, returnTravelType_ = WALK, movement_ = IDLE;
    std::int32_t runFlag_ = 0;
    float verticalSpeed_ = -160.0f, startHeight_ = 0.0f, airTime_ = 0.0f, horizontalSpeed_ = 0.0f;
    Vector3 cylinderPos_, meshPos_, lastPos_, slaveStartCopy_;
    float radius_ = 0.0f, height_ = 0.0f, radiusScaled_ = 0.0f, heightScaled_ = 0.0f;
    float pitch_ = 0, roll_ = 0, yaw_ = 0, targetPitch_ = 0, targetRoll_ = 0, targetYaw_ = 0, requestedPitch_ = 0;
    float strideDist_ = 64.0f, stridePeriod_ = 0.2f;
    float yawRate_ = 3.14159265f, pitchRate_ = 3.14159265f, rollRate_ = 3.14159265f;
    float currentSpeed_ = 0, targetSpeed_ = 0, acceleration_ = 0;
    float defaultStride_ = 64.0f, defaultPeriod_ = 0.2f;
    float defaultYawRate_ = 3.14159265f, defaultPitchRate_ = 3.14159265f, defaultRollRate_ = 3.14159265f;
    float maxBank_ = 1.5707963f, turnTolerance_ = 0.0f;
    float maxStep_ = 50.0f, steepRise_ = 25.0f, slideAngle_ = 0.6981f, maxClimb_ = 210.0f, maxClimbWater_ = 160.0f;
    float deepWater_ = 99999.0f, maxJumpDist_ = 250.0f, maxJumpHeight_ = 100.0f, angularTolerance_ = 0.2618f;
    float swimDepth_ = 101.0f, maxDrop_ = 100.0f, furtherLimit_ = 1000.0f;
    std::int32_t pitchTries_ = 3, yawTries_ = 3, strideTries_ = 3;
    float strideDivisor_ = 3.0f, climbProbe_ = 30.0f, overshoot_ = 0.0f;
    std::int32_t travelAnims_[TravelTypes][Movements];
    std::int32_t landingAnims_[10];
    std::int32_t landingCount_ = 0;
    std::int32_t currentAnim_ = -1, pendingAnim_ = -1, animStart_ = 0, animBlend_ = 150;
    // Milliseconds over which the current speed moves to a new target speed; below 1 it is taken
    // at once. Follows the blend unless a stride sets a ramp of its own; not in the record.
    std::int32_t speedRamp_ = 150;
    float animSpeed_ = 1.0f;
    std::int32_t eventKind_ = -1;
    std::uint32_t slaveStartTick_ = 0;
    std::int32_t slaveDuration_ = 0;
    Vector3 slaveStart_, slaveDisplacement_, slaveStartCopy2_;
    std::int32_t slaveTimeDuration_ = 0;
    Vector3 slaveDirection_;
    float slaveRate_ = 0, slaveSlope_ = 0;
    // The rate-mode slave target's height (a jump's model is lifted over the higher end).
    float slaveTargetHeight_ = 0;
    std::uint32_t lastRunTick_ = 0, lastGroundCheck_ = 0;
    float lastStep_ = 0.0f;
    std::int32_t groundCheckPeriod_ = 500;
    MovementCommand queue_[QueueSlots];
    std::int16_t queueCount_ = 0;
    InterruptRecord interrupt_;
    MovementCallback collisionCallback_, doneCallback_;
    float scale_ = 1.0f;
    std::int16_t probeCount_ = 0, value16_ = 3, failedSteps_ = 0;
    float swimSpeed_ = 0.0f;
    bool swimSound_ = false;
    std::int32_t footstepSkip_ = 0;
    std::uint32_t holdUntil_ = 0;
    std::int32_t furtherWord_ = 0;
    std::int32_t debugType_ = 0;
    MovingSupport* support_ = nullptr;
};
