#pragma once
// The avatar's control object: turns the movement keys, the right mouse button and the mouse-look
// angles into moves of the controlled object, the avatar's own body or the vehicle it steers.
// Keys and the button set a held direction; each frame the direction is queued on the controlled
// item's movement controller, or sent to the vehicle as a travel command. It also uses items for
// the avatar once its controller stands still. Its game services come from AvatarControlWorld.

#include <cstdint>

#include "core/Vector3.h"
#include "world/ItemHandle.h"

struct GumpEvent;
class Item;
class MovingSupport;
class NPCRecord;
class QOMovementCon;

// The avatar's seat and bed (AvatarSeats.cpp): the states, the seat's points, the step height and
// timer, the bed's variant, the rest times and the game speed lying set.
struct AvatarSeatFields {
    // 0 none, 1 walking there, 2 arrived, 3 seated or lying, 4 getting up.
    enum SeatState : std::int32_t { NoSeat = 0, WalkingThere = 1, Arrived = 2, Seated = 3, GettingUp = 4 };
    // Game time as the world clock keeps it: day, then time of day in units (a day is 12,960,000).
    struct ClockTime {
        std::int32_t day = 0;
        std::uint32_t time = 0;
    };
    std::int32_t seatState = NoSeat;
    std::int32_t bedState = NoSeat;
    Vector3 seatPoint;
    Vector3 returnPoint;
    float savedStepHeight = 0.0f;
    std::int32_t standTimer = 0;
    std::int32_t bedVariant = 0;
    ClockTime restedAt;
    ClockTime sleepStart;
    std::int32_t rested = 0;
    // The game speed factor lying down set, 0 when lying left it alone (in the helm's place).
    std::int32_t sleepSpeed = 0;
};

class AvatarControl : public AvatarSeatFields {
public:
    enum MoveType : int { Forward = 1, Backward = 2, SidestepLeft = 3, SidestepRight = 4, Climb = 10, Jump = 11 };
    // Milliseconds the controller must stand still before a use fires.
    static constexpr std::int32_t UseWait = 200;

    AvatarControl();
    ~AvatarControl();
    AvatarControl(const AvatarControl&) = delete;
    AvatarControl& operator=(const AvatarControl&) = delete;

    // Game start: state cleared, walking by the setting DefaultToWalking, the key commands
    // registered, the walk switch flipped once for each toggled key of "toggle_movement_speed".
    void init();
    // Once a frame; frameMs is the frame's game time.
    void update(std::uint32_t frameMs);
    // Game end and before a saved game is read: no controlled object, both handles released.
    void shutdown();
    // Clears the held direction, the locks, ship mode and a pending use, and releases both
    // handles; the walk switch and the cursor flag (the view's pointer mode) stay.
    void reset();

    // The player now controls the item (null: nothing): its controller has the player-controlled
    // ability, the previous one loses it.
    void setControlledObject(Item* item);
    Item* controlledObject() const { return controlledItem.get(); }
    // The movement controller of the controlled item, or null.
    QOMovementCon* controller() const;
    // The vehicle the player steers: the moving support of the controlled item, in ship mode only.
    MovingSupport* vessel() const;
    void enterShipMode();
    void leaveShipMode();

    // Stops the avatar: the held direction (unless keepDirection), the move, the avatar
    // controller's queued commands and its animation locks.
    void stopAvatar(bool keepDirection);
    // One move of the held direction, or a climb or jump.
    void move(int type);
    void applyMove(int type, bool run);

    // The game view's mouse. The right button moves (Ctrl and Alt choose the direction); the left
    // button attacks in combat (Ctrl and Alt choose the attack, capped by the weapon level) and its
    // release lets the attack chain play out; in ship mode the vessel fires. Each answers whether
    // it took the event; nothing is taken while the cursor flag or a lock is set.
    bool onRightPress(const GumpEvent& event);
    bool onRightRelease(const GumpEvent& event);
    bool onLookPress(const GumpEvent& event);
    bool onLookRelease(const GumpEvent& event);
    // The attack index 0..3 of the modifier bits, capped by the avatar's level in its weapon class.
    static int attackIndexFor(std::uint32_t modifiers, const NPCRecord& avatar);
    // Draws or puts away the avatar's weapon; false when the body cannot now.
    bool requestWeaponToggle();
    // Ends a move started by the right button.
    void clearMouseForward();

    // The look angles; in ship mode, unless direct, the yaw steers the vessel instead.
    void setYaw(float yaw, bool direct);
    void setPitch(float pitch);

    // The avatar uses the item once its controller stands still (at once for characters, bags,
    // items marked for immediate use, and while the avatar is not on foot): answers the use's
    // result when it happened now, 0 while it waits, -1 when it does not take the use.
    int approachAndUse(Item* item);
    // Uses the pending item now.
    int useNow();

    // The key commands (each takes the key event).
    void onMovementKey(const GumpEvent& event, std::uint32_t forcedModifiers);
    // After a load: a movement key still down acts as held, as its press did before (the load
    // cleared the held direction, and a held key's press is not sent again). The first movement
    // command with a key down chooses the direction; nothing while a lock or a key's latch holds.
    void takeHeldMovementKey();
    // After a load: the right button still down moves as its press did, the direction by the Ctrl
    // and Alt held now. Nothing while a lock, the cursor flag or a movement key's latch holds, nor
    // while the avatar sits or lies (a press there stands it up instead of moving it).
    void takeHeldMoveButton();
    void onJumpKey(const GumpEvent& event);
    void onClimbKey(const GumpEvent& event);
    void onDefendKey(const GumpEvent& event);
    void onToggleSpeedKey(const GumpEvent& event);
    void onToggleFastKey(const GumpEvent& event);

    // Seats and beds (AvatarSeats.cpp). takeSeat and goToBed walk the avatar to the chair or bed
    // (ignored while one is in use); the walk's end turns it round, the next still frame sits or
    // lays it down; getUp (stand: do it, else only ask) stands it up again. Lying in bed runs time
    // 200 times as fast and, on map 9, a sleep of eight game hours restores hit points and mana
    // at most once a game day.
    void takeSeat(Item* chair);
    void goToBed(Item* bed);
    void onSeatWalkEnded();
    bool getUp(bool stand);
    // Lays the avatar at once in the nearest bed within radius world units, when one is shown.
    void lieInNearestBed(int radius);
    // Per-frame seat and bed handling of update.
    void updateSeats(std::int32_t frameMs);
    // Fills frame-callback entry 25 (the seat walk's end) and 29 (a walk that goes on).
    static void registerFrameCallbacks();

    // While set, movement, buttons and drags are refused.
    bool locked() const { return castLock != 0 || mapChangeLock != 0; }
    // An item's use animation runs: a further use is not taken until the item has been used.
    bool useUnderWay() const;

    std::int32_t defaultWalking = 1;
    // 1: moves walk and Shift runs; 0: moves run and Shift walks.
    std::int32_t walkToggle = 1;
    // -1 sidestep left, +1 right; -1 backward, +1 forward.
    std::int32_t lateral = 0;
    std::int32_t longitudinal = 0;
    std::uint8_t castLock = 0;
    // A movement key is held.
    std::uint8_t keyLatch = 0;
    // A player move is under way.
    std::uint8_t moving = 0;
    // The right button moves the avatar.
    std::uint8_t mouseForward = 0;
    std::int32_t shipMode = 0;
    // 1 while a map change runs.
    std::int32_t mapChangeLock = 0;
    // Set in cursor mode: the mouse buttons are left to the game view.
    bool cursorFlag = false;
    // Milliseconds before the pending item is used.
    std::int32_t useTimer = 0;

    // What a save keeps of the avatar's item use, seat and bed (AvatarControlSave.cpp): the item in
    // use and its use timer, and the seat fields. A save taken while the avatar sits, lies or
    // reaches for an item thus loads with it still doing so.
    struct Record {
        static constexpr std::uint32_t version = 1;
        std::uint32_t item = 0;             // the item in use: its handle row, 0 for none
        std::int32_t useTimer = 0;
        AvatarSeatFields seat;
        // Through the save stream; read answers false (the stream's error set) for a record cut
        // short, of another version or with a state out of range.
        void write() const;
        bool read();
    };
    Record record() const;
    // After the rest of a saved game is loaded (the item handles bound): takes the record's use and
    // seat; a bed lain in sets the game speed it had.
    void restore(const Record& saved);

    ItemHandle controlledItem;
    // The item being used.
    ItemHandle interactionItem;
    // An object is controlled, and the handle row of its item (kept for the fast area).
    bool controlsObject = false;
    std::uint32_t controlledHandle = 0;

private:
    void releaseStop();
    void chooseDirection(bool ctrl, bool alt);
    void pollModifiers();
    bool movementAllowed(const QOMovementCon* con) const;
    void startUseAnimation(Item* item);
    // Seats and beds.
    bool approachSeat(Item* item, std::int32_t& state);
    bool settle(Item* item, std::int32_t& state, std::int32_t animation, std::int32_t idle);
    void sitDown();
    void lieDown();
    void updateSleep();
    void standUp(std::int32_t& state, std::int32_t animation);
    void endSeat();
    void endBed();
    void freeSeat(std::int32_t& state, bool chair);
    // Clears both states; a bed left lying gives time its normal speed back.
    void clearSeats();
    void playSeatAnimation(std::int32_t animation, std::int32_t idle);
    // Walks the controller half the way to the seat point, collision off; returnPoint one unit
    // back from where it stood.
    void moveOntoSeat(const Vector3& point);
};

// Published by the constructor.
extern AvatarControl* avatarControl;

// The global speed factor of the avatar's movement (1 at start), toggled by "toggle_avatar_fast".
extern float avatarSpeedFactor;
