#pragma once
// The game around a scripted camera, kept here for tests: a view with its camera controller and
// view state, world input, the avatar's script hold, the heads-up mode and slot switch, the
// cutscene listener and the real frame time. It makes no effects (the eye effect answers none) and
// has no fast area. One at a time: it installs its hooks and the controller's scripted-camera
// loader, and puts back the hooks it found.

#include <cstdint>
#include <cstdio>

#include "scene/CameraController.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/ScriptedCameraHooks.h"

namespace testsupport {

class ScriptedCameraStandIn {
public:
    static inline ScriptedCameraStandIn* current = nullptr;

    ScriptedCameraStandIn()
    {
        current = this;
        view.setScreenSize(640, 480, 16);
        view.setCameraMode(2);
        camera.setViewState(&state);
        ScriptedCameraHooks& h = ScriptedCameraHooks::get();
        saved_ = h;
        h = ScriptedCameraHooks();
        h.camera = [] { return &current->camera; };
        h.setViewScripted = [](bool on) { return current->state.setScripted(on); };
        h.holdInput = [] {
            const bool was = current->input;
            current->input = false;
            return was;
        };
        h.restoreInput = [](bool on) { current->input = on; };
        h.avatarScriptHeld = [] { return current->avatarHeld; };
        h.setHudMode = [](std::int32_t mode) {
            const std::int32_t was = current->hudMode;
            current->hudMode = mode;
            return was;
        };
        h.showHudSlots = [](std::int32_t on) {
            const std::int32_t was = current->hudSlots;
            current->hudSlots = on != 0 ? 1 : 0;
            return was;
        };
        h.setCutsceneListener = [](bool on) { current->listener = on; };
        h.realFrameMs = [] { return current->realMs; };
        CameraController::setScriptedCameraLoader(
            [](WorldView* v, std::FILE* f) -> ScriptedCameraBase* { return ScriptedCamera::load(v, f); });
        ViewState::pointerModeFlag = true;
    }
    ~ScriptedCameraStandIn()
    {
        camera.deleteScriptedCamera();
        ScriptedCameraHooks::get() = saved_;
        CameraController::setScriptedCameraLoader(nullptr);
        ViewState::pointerModeFlag = true;
        current = nullptr;
    }
    ScriptedCameraStandIn(const ScriptedCameraStandIn&) = delete;
    ScriptedCameraStandIn& operator=(const ScriptedCameraStandIn&) = delete;

    void pose(const Vector3& target, float yaw, float pitch, int distance)
    {
        view.setCameraDistance(distance);
        view.setYaw(yaw);
        view.setPitch(pitch);
        view.setCameraTarget(target);
    }
    // Frames while the slot holds a camera, at most n.
    void run(int n)
    {
        for (int i = 0; i < n && camera.scriptedCamera(); ++i)
            camera.scriptedCamera()->update();
    }

    WorldView view;
    ViewState state;
    CameraController camera{&view};
    bool input = true;
    bool avatarHeld = false;
    bool listener = false;
    std::int32_t hudMode = 0;
    std::int32_t hudSlots = 1;
    std::uint32_t realMs = 0;

private:
    ScriptedCameraHooks saved_;
};

} // namespace testsupport
