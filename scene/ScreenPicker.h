#pragma once
// Casts rays from screen points through the camera. For now it picks nothing.

class CameraController;

class ScreenPicker {
public:
    explicit ScreenPicker(CameraController* camera) : camera_(camera) {}

    CameraController* camera() const { return camera_; }

private:
    CameraController* camera_;
};
