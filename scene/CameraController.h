#pragma once
// The game's camera controller on the world view: once per frame it follows the avatar (or frames
// its combat target), keeps the orbit camera out of walls, blends into first person when squeezed
// close, applies shake and tremor, places the reticle and finds what the player points at, and
// notices the eye going under water. Key commands change zoom, distance, pitch, clip distances and
// camera mode. Scripted sequences take the camera over and give it back. The game is reached
// through a CameraWorld.

#include <cstdint>
#include <cstdio>
#include <span>

#include "core/Vector3.h"
#include "scene/CameraWorld.h"

class Element;
class Item;
class ScriptedCameraBase;
class ViewState;
class WorldView;

// A scripted controller that holds the camera.
class ScriptedCameraControl {
public:
    virtual ~ScriptedCameraControl() = default;
    virtual void attach(std::int32_t argument) = 0;
    // The view's target mode while this control holds the camera (1 while a spell target is being
    // chosen), and its target flags given the controller's scripted mode value.
    virtual std::int32_t targetMode() const = 0;
    virtual std::uint32_t targetFlags(std::int32_t scriptedMode) const = 0;
    // The view's pick chose a target, which the game view now holds as the selection.
    virtual void targetChosen(Item* item) = 0;
    // The player cancelled the pick, or the control was dropped; the selection is dropped.
    virtual void cancelled() = 0;
};

class CameraController {
public:
    static constexpr std::int32_t SaveVersion = 2;
    static constexpr float OneDegree = 0.017453292f;
    // Random numbers 0..32767 for the shake kicks; replaceable for tests, null restores rand.
    using RandomSource = int (*)();
    static void setRandomSource(RandomSource source);

    explicit CameraController(WorldView* view);
    ~CameraController();
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    void setWorld(CameraWorld* world) { world_ = world; }
    CameraWorld* world() const { return world_; }
    void setViewState(ViewState* state) { viewState_ = state; }
    // The starting orbit distance (the setting CameraDistance).
    void setStartDistance(float distance);

    // Once per frame.
    void update();
    // Recomputes the camera at once, the pick under the pointer included (no time passes).
    void refresh();
    // The reticle colour step, each frame from the view while the world runs: wave offsets,
    // reticle spin, then (pointer-mode flag set, camera mode 1 or 2) every corner of the reticle's
    // mesh and the element's tint take the colour of the reticle state, and it is drawn.
    void updateReticleColour();
    // For 4000 ms after the world's newest drop or disturbance, one item a frame near its point is
    // let down a unit where it fits.
    void settleItems();

    // Shake for seconds (half rising, half falling) up to the kick strength.
    void shake(float seconds, std::int32_t strength);
    void shake(float riseSeconds, float fallSeconds, std::int32_t strength);
    void startTremor(float riseSeconds, float fallSeconds, std::int32_t maximum);

    void beginScriptedControl(ScriptedCameraControl* controller, std::int32_t mode, std::int32_t argument);
    void endScriptedControl();
    bool isScripted() const { return scripted != 0; }
    bool isOverrideActive() const { return overrideActive != 0 && hasScriptedCamera(); }
    bool isSecondOverrideActive() const { return secondOverride != 0 && hasScriptedCamera(); }
    // The scripted camera in the slot (owned), null when none runs.
    bool hasScriptedCamera() const { return scriptedCamera_ != nullptr; }
    ScriptedCameraBase* scriptedCamera() const { return scriptedCamera_; }
    // Puts the camera into the slot and answers the one it held, which the caller takes. A camera
    // put into the empty slot starts a saved view with the angles it returns to; emptying the slot
    // drops the saved view.
    ScriptedCameraBase* setScriptedCamera(ScriptedCameraBase* camera);

    // The player's view angles (radians) kept while a scripted camera holds the view: present from
    // the moment a camera enters the empty slot until that chain gives the view back (its state is
    // restored or the slot empties). Null when none is held.
    struct SavedView {
        float yaw = 0.0f;
        float pitch = 0.0f;
    };
    const SavedView* savedView() const { return hasSavedView_ ? &savedView_ : nullptr; }
    // The controller's pitch that shows the view's pitch: outside cursor mode the view looks
    // lower than the controller by a fixed step.
    float pitchShowing(float viewPitch) const;
    // The chain gives the view back: the saved view is dropped.
    void releaseSavedView();
    // Clears and deletes the camera in the slot; with restore it first gives back what it took.
    void deleteScriptedCamera(bool restore = false);
    // Builds a scripted camera on the view from its record (null: refused); the usecode subsystem
    // installs it. Without one a record holding a scripted camera fails the load.
    using ScriptedCameraLoader = ScriptedCameraBase* (*)(WorldView* view, std::FILE* file);
    static void setScriptedCameraLoader(ScriptedCameraLoader loader);
    static bool hasScriptedCameraLoader();

    void setFarClip(float distance);
    // The two camera limits (the first two reserved words).
    void limits(std::int32_t& first, std::int32_t& second) const
    {
        first = reservedWords[0];
        second = reservedWords[1];
    }
    void setLimits(std::int32_t first, std::int32_t second)
    {
        reservedWords[0] = first;
        reservedWords[1] = second;
    }
    void setDistance(float distance);

    // Key commands (flags: 0x20 key down, 0x10000 auto-repeat).
    static constexpr std::uint32_t KeyDown = 0x20;
    static constexpr std::uint32_t AutoRepeat = 0x10000;
    using CommandHandler = void (CameraController::*)(std::uint32_t flags);
    struct Command {
        const char* name;
        CommandHandler handler;
    };
    static std::span<const Command> commands();
    // Runs the command of that name; false for a name that is not a camera command.
    bool runCommand(const char* name, std::uint32_t flags);
    void cameraIn(std::uint32_t flags);
    void cameraOut(std::uint32_t flags);
    void cameraWayIn(std::uint32_t flags);
    void cameraWayOut(std::uint32_t flags);
    void pitchUp(std::uint32_t flags);
    void pitchDown(std::uint32_t flags);
    void zoomIn(std::uint32_t flags);
    void zoomOut(std::uint32_t flags);
    void zoomReset(std::uint32_t flags);
    void cameraMode(std::uint32_t flags);
    void momentaryCameraMode(std::uint32_t flags);
    void momentaryFirstPerson(std::uint32_t flags);
    void clippingPlaneIn(std::uint32_t flags);
    void clippingPlaneOut(std::uint32_t flags);
    void clippingPlaneReset(std::uint32_t flags);
    void middlePlaneIn(std::uint32_t flags);
    void middlePlaneOut(std::uint32_t flags);
    void middlePlaneReset(std::uint32_t flags);
    void toggleScreenCentre(std::uint32_t flags);
    void takeScreenshot(std::uint32_t flags);
    void doNothing(std::uint32_t) {}

    // The save record (version 2, with the scripted camera's and the view state's records); load
    // fails, changing nothing, on a short record, another version than 0 to 2 or a scripted camera
    // that cannot be rebuilt. A load that succeeds replaces the running scripted camera.
    bool save(std::FILE* file) const;
    bool load(std::FILE* file);

    // What the game shell uses of the controller.
    void setPosition(const Vector3& position, const Vector3& movement);
    void releaseTargetMesh();
    // Releases the reticle and builds it again from its appearance.
    void loadTargetMesh();
    // Drops the item followed for the player (the world keeps it).
    void releaseFollowedItem();
    // While it follows a target through the fast area's reference; it follows the avatar through
    // the game object instead.
    bool followsTarget() const { return false; }
    WorldView* view() const { return view_; }
    // An element being destroyed: the reticle reference is cleared.
    void forgetElement(const Element* element);

    bool dungeon = false;
    bool roofed = false;
    Vector3 position;

    // The saved and stepped state.
    std::int32_t longProbe = 0;
    Vector3 target;
    std::int32_t reticleState = 2;
    Vector3 targetVelocity;
    float fov = 60.0f;
    float yaw = 0.0f;
    float yawVelocity = 0.0f;
    float pitch = 0.0f;
    float pitchVelocity = 0.0f;
    float distance = 400.0f;
    float wantedDistance = 400.0f;
    float distanceVelocity = 0.0f;
    float pickRange = 500.0f;
    float pickRadius = 1.6f;
    std::int32_t reserved1 = 0;
    std::int32_t underwater = 0;
    std::int32_t reserved2 = 0;
    float reticleAngle = 0.0f;
    std::int32_t scripted = 0;
    std::int32_t screenCentre = 0;
    Vector3 shakeOffset;
    Vector3 shakeVelocity;
    std::int32_t shakeStrength = 0;
    std::int32_t kickCounter = 0;
    float shakeRiseStart = 0.0f;
    float shakeRise = 0.0f;
    float shakeFallStart = 0.0f;
    float shakeFall = 0.0f;
    std::int32_t reserved3 = 0;
    std::int32_t shakeMaxStrength = 0;
    Vector3 tremorOffset;
    float tremorRiseStart = 0.0f;
    float tremorRise = 0.0f;
    float tremorFallStart = 0.0f;
    float tremorFall = 0.0f;
    std::int32_t tremorMax = 0;
    std::int32_t smoothing = 0;
    Vector3 viewDirection;
    Vector3 probeStart;
    float lastDistance = 0.0f;
    float firstPersonBlend = 0.0f;
    std::int32_t firstPerson = 0;
    // Saved; the first two are the camera limits a vehicle keeps and sets while the avatar drives it.
    std::int32_t reservedWords[4] = {0, 0, 0, 0};
    std::int32_t overrideActive = 0;
    std::int32_t secondOverride = 0;
    Vector3 probeEnd;

    std::int32_t scriptedMode = 0;
    std::int32_t scriptedArgument = 0;
    ScriptedCameraControl* scriptedController = nullptr;

    // A positive count forbids using, dragging and dropping items.
    std::int32_t blockCount = 0;
    // World units between the pick and the hold point of a dragged item; a drag sets the item's
    // radius and restores it afterwards.
    float holdRadius = 0.0f;

private:
    void stepShake(float gameMs);
    void stepTremor(float gameSeconds);
    void frameCombatTarget();
    void follow(float dt);
    void pickAndReticle(const CameraWorld& world, bool cursor, bool orbit, bool fromEye = false);
    void pickThroughPointer();
    void smoothTarget(float dt);
    bool firstPress(std::uint32_t flags) const { return (flags & KeyDown) && !(flags & AutoRepeat); }
    void retarget();
    void changeDistance(int step, int modeOneStep);
    void backToOrbit();
    void setPointerModeFlags();

    WorldView* view_;
    CameraWorld* world_ = nullptr;
    ScriptedCameraBase* scriptedCamera_ = nullptr;
    SavedView savedView_;
    bool hasSavedView_ = false;
    ViewState* viewState_ = nullptr;
    // The settling's place in the draw list, the world's marks as last read, and the mark it
    // follows while settling_.
    int settleIndex_ = 0;
    CameraWorld::SettleMark seenDrop_;
    CameraWorld::SettleMark seenDisturbance_;
    CameraWorld::SettleMark settleMark_;
    bool settling_ = false;
};
