#pragma once
// The game's answers to the avatar control: the camera controller's angles, the view state, the
// game view's drag, the keyboard state, the settings and the key map.

#include "npc/AvatarControlWorld.h"

class GameAvatarControlWorld : public AvatarControlWorld {
public:
    float cameraYaw() override;
    void setCameraYaw(float yaw) override;
    void setCameraPitch(float pitch) override;
    Vector3 aimPoint() override;
    int pointerMode() override;
    bool dragging() override;
    std::uint32_t heldModifiers() override;
    int defaultToWalking() override;
    int speedFactor() override;
    void registerCommand(const char* name, CommandHandler handler, int category) override;
    int toggledKeys(const char* name) override;

    static GameAvatarControlWorld& instance();
};
