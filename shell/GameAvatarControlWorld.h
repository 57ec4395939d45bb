#pragma once
// The game's answers to the avatar control: the camera controller's angles, the view state, the
// game view's drag, the keyboard state, the settings and the key map; for seats and beds the
// model's hard points, the avatar's walks and turns, triggers, game speed and the world clock.

#include "npc/AvatarControlWorld.h"

class GameAvatarControlWorld : public AvatarControlWorld {
public:
    float cameraYaw() override;
    void setCameraYaw(float yaw) override;
    void setCameraPitch(float pitch) override;
    Vector3 aimPoint() override;
    int pointerMode() override;
    bool dragging() override;
    // The view state's pointer-mode flag: picks and the reticle while it is set.
    void setWorldPointer(bool on) override;
    std::uint32_t heldModifiers() override;
    int defaultToWalking() override;
    int speedFactor() override;
    void registerCommand(const char* name, CommandHandler handler, int category) override;
    int toggledKeys(const char* name) override;
    bool commandKeyDown(const char* name) override;
    // The input layer's state of the right button.
    bool moveButtonDown() override;
    // Nothing: the game object keeps no controlled object; whoever needs it asks the avatar control.
    void controlledObjectChanged(Item* object) override;
    bool seatPoint(Item* item, Vector3& point, float& turn) override;
    bool walkAvatarTo(const Vector3& goal) override;
    void cancelAvatarWalk() override;
    void turnAvatarTo(float heading) override;
    void triggerItem(Item* item, int value) override;
    void setGameSpeed(int factor) override;
    void restartFrameTime(std::uint32_t ms) override;
    bool worldTime(std::int32_t& day, std::uint32_t& time) override;
    int currentMap() override;
    void signalRestored() override;
    Item* nearestBed(Item* from, int radius) override;

    static GameAvatarControlWorld& instance();
};
