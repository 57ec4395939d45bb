#pragma once
// The game's camera controller on the world view. For now it keeps the flags and angles the game
// object sets and follows nothing.

#include "core/Vector3.h"

class WorldView;

class CameraController {
public:
    explicit CameraController(WorldView* view);
    ~CameraController();

    void update();
    // Takes the view's position and a movement vector.
    void setPosition(const Vector3& position, const Vector3& movement);
    void releaseTargetMesh();
    void releaseFollowedItem();
    void endScriptedControl();
    bool hasScriptedCamera() const { return false; }
    // True while the camera follows a target; it follows none yet.
    bool followsTarget() const { return false; }

    WorldView* view() const { return view_; }

    bool dungeon = false;
    bool roofed = false;
    float yaw = 0.0f;
    Vector3 position;

private:
    WorldView* view_;
};
