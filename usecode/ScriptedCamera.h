#pragma once
// A cut scene's camera: it takes the view from the player, places it or glides it from pose to
// pose, or follows, circles or watches an item, and when it ends gives back the pose, input, music
// listener and interface the player had before the first camera of a chain. At most one runs, in
// the camera controller's slot; the frame update steps it after the camera.

#include <cstdint>
#include <cstdio>

#include "core/Vector3.h"
#include "scene/ScriptedCameraBase.h"
#include "world/ItemHandle.h"

class Item;
class WorldView;

class ScriptedCamera : public ScriptedCameraBase {
public:
    // Version 6 adds the rates, the eye effect's item and the interface state saved at the start
    // of the chain; version 5 records still load (without them).
    static constexpr std::int32_t SaveVersion = 6;
    static constexpr std::int32_t OldSaveVersion = 5;
    static constexpr int RecordSize = 197;

    // Flags.
    static constexpr std::uint32_t Moving = 0x1;
    static constexpr std::uint32_t Return = 0x2;
    static constexpr std::uint32_t Trigger0 = 0x4;
    static constexpr std::uint32_t Trigger1 = 0x8;
    static constexpr std::uint32_t Finished = 0x10;
    static constexpr std::uint32_t Hold = 0x20;
    static constexpr std::uint32_t Linear = 0x40;

    // Modes.
    static constexpr std::int32_t TimedPoses = 0;
    static constexpr std::int32_t Follow = 1;
    static constexpr std::int32_t Orbit = 2;
    static constexpr std::int32_t Watch = 3;
    static constexpr std::int32_t Spin = 4;

    struct Pose {
        Vector3 target;
        float yaw = 0.0f;
        float pitch = 0.0f;
        float distance = 0.0f;
    };

    // Takes the camera: the view goes to the pose at once, or glides there over time ms with
    // flag 0x1 (to the pose before the chain with 0x2), and the camera enters the slot.
    ScriptedCamera(WorldView* view, int x, int y, int z, float yaw, float pitch, float distance, std::int32_t time,
                   std::uint32_t flags, Item* item);
    ~ScriptedCamera() override;
    ScriptedCamera(const ScriptedCamera&) = delete;
    ScriptedCamera& operator=(const ScriptedCamera&) = delete;

    // An empty camera on the view read from its record; null (nothing changed) for a short record,
    // another version or values that are no pose.
    static ScriptedCamera* load(WorldView* view, std::FILE* file);
    bool save(std::FILE* file) const override;

    void update() override;
    // Restores the pose and state from before the chain and empties the slot; the caller then
    // clears and deletes the camera.
    void finish();
    // Gives back listener, camera mode, input and interface (not the pose), keeping the slot; the
    // camera controller's saved view is released when this camera is the one in the slot.
    void restoreState() override;
    void returnAngles(float& yaw, float& pitch) const override
    {
        yaw = return_.yaw;
        pitch = return_.pitch;
    }
    void clear() override;
    void queueNextMove(int x, int y, int z, float yaw, float pitch, float distance, std::int32_t time);
    void attachEyeEffect();
    // Clears the hold flag of the running camera.
    static void releaseHold();
    // The camera holds at its end until released.
    void hold() { flags_ |= Hold; }
    // The camera switch given back when the chain ends.
    void setSavedCameraSwitch(bool on) { savedCameraMode_ = on ? 1 : 0; }
    // The world input switch given back when the chain ends.
    void setSavedInput(bool on) { savedInput_ = on ? 1 : 0; }
    // The camera in the game camera controller's slot, or null.
    static ScriptedCamera* running();

    void setMode(std::int32_t mode, float rateA = 0.0f, float rateB = 0.0f)
    {
        mode_ = mode;
        rateA_ = rateA;
        rateB_ = rateB;
    }
    std::int32_t mode() const { return mode_; }
    std::uint32_t flags() const { return flags_; }
    std::int32_t timeLeft() const { return time_; }
    const Pose& returnPose() const { return return_; }
    bool pendingNextMove() const { return nextPending_ != 0; }

private:
    explicit ScriptedCamera(WorldView* view);
    Pose currentPose() const;
    void setPose(const Pose& pose);
    void glide(float ms);
    void startNextMove();
    // Restores, clears and deletes this camera (the item is gone or the move is over).
    void finishAndDelete();
    // Sets the view's distance from where the item's body stops short of the wanted eye: at most
    // longest, and with exact left alone where both agree.
    void fitDistance(Item* item, const Vector3& centre, float longest, bool exact);
    bool orbitStep(Item* item);
    bool watchStep(Item* item);
    bool spinStep(Item* item);
    bool readRecord(std::FILE* file);

    WorldView* view_;
    std::int32_t time_ = 0;
    ItemHandle item_;
    std::uint32_t flags_ = 0;
    float duration_ = 0.0f;
    Pose return_;
    Pose start_;
    Pose delta_;
    float elapsed_ = 0.0f;
    std::uint32_t nextPending_ = 0;
    Pose next_;
    float nextDuration_ = 0.0f;
    ItemHandle effectItem_;
    Vector3 fixedEye_;
    std::uint32_t realTime_ = 0;
    std::uint32_t savedCameraMode_ = 0;
    std::uint32_t firstFrame_ = 1;
    std::int32_t mode_ = TimedPoses;
    float rateA_ = 0.0f;
    float rateB_ = 0.0f;
    std::uint8_t savedInput_ = 1;
    std::uint32_t interfaceSaved_ = 0;
    std::int32_t savedInterfaceMode_ = 0;
    std::int32_t savedSlotSwitch_ = 0;
    bool pausedOverlays_ = false;
};
