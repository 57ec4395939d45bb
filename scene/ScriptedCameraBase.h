#pragma once
// A scripted camera held in the camera controller's slot: it drives the view after the camera
// step each frame and is saved inside the controller's record. The controller owns it; clear
// releases what it holds before every deletion.

#include <cstdio>

class ScriptedCameraBase {
public:
    virtual ~ScriptedCameraBase() = default;
    // The per-frame step; it may end the camera and delete it.
    virtual void update() = 0;
    // Releases the items and the overlay clock the camera holds.
    virtual void clear() = 0;
    // Gives back the input, listener, camera switch and interface it took (not the pose).
    virtual void restoreState() = 0;
    // The yaw and pitch (radians) of the pose the chain gives back at its end.
    virtual void returnAngles(float& yaw, float& pitch) const = 0;
    // Its record, written after the controller's present flag.
    virtual bool save(std::FILE* file) const = 0;
};
