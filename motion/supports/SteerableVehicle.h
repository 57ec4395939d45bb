#pragma once
// Moving support type 3: a craft the player boards and steers. It flies at a fixed height, sways
// and heaves, turns and travels on commands, fires a missile from its muzzle, carries the driver,
// other characters and items, keeps NPC 9 at a second seat, and hands the camera, clipping
// distances and music to the boarding view and back. What it needs of the game beyond the world
// comes through VehicleHooks.

#include "motion/supports/MovingSupport.h"

class WorldView;

class SteerableVehicle : public MovingSupport {
public:
    static constexpr std::int32_t typeNumber = 3;
    static constexpr float flightHeight = 2008.0f;
    // Item flags of the vehicle's item.
    static constexpr std::uint32_t flagOccupied = 0x4000;
    static constexpr std::uint32_t flagDisabled = 0x8000;
    static constexpr std::uint32_t flagHit = 0x10000;
    static constexpr std::uint32_t flagAvatarMayBoard = 0x20000;
    // Attachment kinds on its model.
    static constexpr int driverSeat = 133;
    static constexpr int secondSeat = 50;
    static constexpr int muzzle = 42;
    static constexpr int seatedNpc = 9;
    static constexpr int musicNode = 100000;
    static constexpr int musicEntry = 35;
    static constexpr int leftFlag = 331;
    static constexpr int transitionMilliseconds = 4000;

    enum Command : std::int32_t { Travel = 0, Steer, Fire, BoardOrLeave, Busy, AvatarAboard, Measure, PlaceSelf };
    enum Transition : std::int32_t { NoTransition = 0, Boarding = 1, Leaving = 2 };

    explicit SteerableVehicle(Item* platform);
    ~SteerableVehicle() override;

    bool save(std::FILE* file) override;
    bool load(std::FILE* file) override;
    void update(float frameMilliseconds) override;
    void riderAdded(Item* rider, bool first) override;
    void riderRemoved(Item* rider, bool empty) override;
    void riderMoved(Item* rider, const Vector3& point) override;
    std::int32_t command(std::int32_t number, void* pointer, std::int32_t value, bool flag) override;

    // The user boards (or, when aboard, leaves); isAvatar says the user is the player's avatar.
    void boardOrLeave(Item* user, bool isAvatar);
    // Whether the vehicle may be at the point: inside the map's inner square with no floor above it.
    bool canBeAt(const Vector3& point) const;
    // The boarded clipping and camera distances (from 1.5 times the saved ones) on the view; the
    // camera controller applies them each frame while the avatar drives.
    void applyBoardedView(WorldView& view) const;
    // The camera distance while boarded: 1.5 times the saved middle clipping distance less 2000,
    // at least 1000.
    float boardedCameraDistance() const;
    // The saved distances back on the game's view.
    void restoreView() const;
    // While the vehicle places itself (its contact-end events then leave its riders alone).
    static bool placingItself();
    // The vehicle the avatar drives, or null.
    static SteerableVehicle* boardedByAvatar();

    static void registerLoader();

    ItemHandle driver;
    std::int32_t moving = 0;
    std::int32_t turning = 0;
    float time = 0.0f;
    float heading = 0.0f;
    float turnStart = 0.0f;
    float pendingTurn = 0.0f;
    Vector3 travelStart;
    Vector3 position;
    Vector3 travelDelta;
    std::int32_t reset = 1;
    Vector3 viewOffset;
    float swayStrength = 1.0f;
    std::int32_t hitTimer = 0;
    std::int32_t weaponTimer = 0;
    float roll = 0.0f;
    float pitch = 0.0f;
    std::int32_t travelElapsed = 0;
    std::int32_t travelDuration = 0;
    std::int32_t turnElapsed = 0;
    std::int32_t turnDuration = 0;
    std::int32_t seatTimer = 0;
    std::int32_t avatarAboard = 0;
    std::int32_t transition = NoTransition;
    std::int32_t transitionChecksGround = 0;
    std::int32_t transitionDelay = 0;
    std::int32_t transitionElapsed = 0;
    Vector3 transitionEnd;
    Vector3 transitionStart;
    float transitionEndHeading = 0.0f;
    float transitionStartHeading = 0.0f;
    std::int32_t reapplyControl = 0;
    std::int32_t cameraPending = 0;
    // Taken when the avatar boards.
    struct SavedView {
        float farClip = 0.0f;
        float middleClip = 0.0f;
        std::int32_t cameraDistance = 0;
        std::int32_t limits[2] = {0, 0};
        std::int32_t hudMode = 0;
        bool hudSlots = true;
    } savedView;

private:
    SteerableVehicle();
    bool driverIsAvatar() const;
    // The view values of a record that does not hold them, from the boarded view.
    void takeSavedViewFromTheBoardedView();
    Item* item() const { return platform_.get(); }
    void startTurn();
    void startTransition(std::int32_t mode, const Item& goal, bool checksGround, std::int32_t delay);
    void stepTransition(float dt);
    void leave();
    void board(Item* user, bool isAvatar);
    void fire();
    void measure(SupportRider& rider) const;
    void keepSecondSeat();
    void carryRiders();
    void linkToVehicle(CollisionObject* rider) const;
    void placeSelf(const Vector3& at, const Quaternion& orientation);
    Quaternion orientation() const;
};
