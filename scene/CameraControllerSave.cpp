// The camera controller's save record.

#include "scene/CameraController.h"

#include <memory>

#include "core/CrashBox.h"
#include "core/SaveFields.h"
#include "scene/ScriptedCameraBase.h"
#include "scene/ViewState.h"

namespace {

using namespace savefields;

CameraController::ScriptedCameraLoader scriptedCameraLoader = nullptr;

bool putVector(std::FILE* f, const Vector3& v)
{
    return writeFloat(f, v.x) && writeFloat(f, v.y) && writeFloat(f, v.z);
}

bool getVector(std::FILE* f, Vector3& v)
{
    return readFloat(f, v.x) && readFloat(f, v.y) && readFloat(f, v.z);
}

// The record's fields after yaw and pitch, in stored order; one walker for both directions.
template <typename Camera, typename Int, typename Float, typename Vec>
bool walkBody(Camera& c, Int i32, Float f32, Vec vec)
{
    // Save and load both run this chain, so adding or moving a field changes the stored layout for
    // both and older records no longer match. The first field that fails stops the walk.
    bool ok = i32(c.longProbe) && f32(c.fov) && f32(c.distance) && f32(c.wantedDistance) && f32(c.pickRange) &&
              f32(c.pickRadius) && i32(c.reserved1) && i32(c.underwater) && i32(c.reserved2) && i32(c.scripted) &&
              vec(c.shakeOffset) && vec(c.shakeVelocity) && i32(c.shakeStrength) && i32(c.kickCounter) &&
              f32(c.shakeRiseStart) && f32(c.shakeRise) && f32(c.shakeFallStart) && f32(c.shakeFall) &&
              i32(c.reserved3) && i32(c.shakeMaxStrength) && vec(c.tremorOffset) && f32(c.tremorRiseStart) &&
              f32(c.tremorRise) && f32(c.tremorFallStart) && f32(c.tremorFall) && i32(c.tremorMax);
    for (int k = 0; ok && k < 4; ++k)
        ok = i32(c.reservedWords[k]);
    return ok && i32(c.overrideActive) && i32(c.secondOverride);
}

// The saved fields, copied in and out so that a refused record changes nothing.
struct Saved {
    Vector3 target;
    float yaw, pitch;
    std::int32_t longProbe;
    float fov, distance, wantedDistance, pickRange, pickRadius;
    std::int32_t reserved1, underwater, reserved2, scripted;
    Vector3 shakeOffset, shakeVelocity;
    std::int32_t shakeStrength, kickCounter;
    float shakeRiseStart, shakeRise, shakeFallStart, shakeFall;
    std::int32_t reserved3, shakeMaxStrength;
    Vector3 tremorOffset;
    float tremorRiseStart, tremorRise, tremorFallStart, tremorFall;
    std::int32_t tremorMax;
    std::int32_t reservedWords[4];
    std::int32_t overrideActive, secondOverride;
};

// Load uses this both ways: controller to Saved, then back once the record has been read. A field
// added to walkBody needs a member in Saved and a line here, or its loaded value never reaches the
// controller.
template <typename From, typename To>
void copyFields(const From& a, To& b)
{
    b.target = a.target, b.yaw = a.yaw, b.pitch = a.pitch, b.longProbe = a.longProbe, b.fov = a.fov;
    b.distance = a.distance, b.wantedDistance = a.wantedDistance, b.pickRange = a.pickRange;
    b.pickRadius = a.pickRadius, b.reserved1 = a.reserved1, b.underwater = a.underwater;
    b.reserved2 = a.reserved2, b.scripted = a.scripted, b.shakeOffset = a.shakeOffset;
    b.shakeVelocity = a.shakeVelocity, b.shakeStrength = a.shakeStrength, b.kickCounter = a.kickCounter;
    b.shakeRiseStart = a.shakeRiseStart, b.shakeRise = a.shakeRise, b.shakeFallStart = a.shakeFallStart;
    b.shakeFall = a.shakeFall, b.reserved3 = a.reserved3, b.shakeMaxStrength = a.shakeMaxStrength;
    b.tremorOffset = a.tremorOffset, b.tremorRiseStart = a.tremorRiseStart, b.tremorRise = a.tremorRise;
    b.tremorFallStart = a.tremorFallStart, b.tremorFall = a.tremorFall, b.tremorMax = a.tremorMax;
    for (int k = 0; k < 4; ++k)
        b.reservedWords[k] = a.reservedWords[k];
    b.overrideActive = a.overrideActive, b.secondOverride = a.secondOverride;
}

} // namespace

void CameraController::setScriptedCameraLoader(ScriptedCameraLoader loader)
{
    scriptedCameraLoader = loader;
}

bool CameraController::hasScriptedCameraLoader() { return scriptedCameraLoader != nullptr; }

bool CameraController::save(std::FILE* file) const
{
    // walkBody takes mutable references because load writes through them; the lambdas here only
    // hand the values on for writing.
    CameraController& self = const_cast<CameraController&>(*this);
    auto i32 = [file](std::int32_t& v) { return writeInt(file, v); };
    auto f32 = [file](float& v) { return writeFloat(file, v); };
    auto vec = [file](Vector3& v) { return putVector(file, v); };
    // The closing 1 or 0 tells load whether a scripted camera's record comes next.
    bool ok = writeInt(file, SaveVersion) && putVector(file, target) && writeFloat(file, yaw) && writeFloat(file, pitch) &&
              walkBody(self, i32, f32, vec) && writeInt(file, hasScriptedCamera() ? 1 : 0);
    if (ok && scriptedCamera_)
        ok = scriptedCamera_->save(file);
    if (ok && viewState_)
        ok = viewState_->save(file);
    else if (ok) {
        // Without a view state a default one is written, so the record has the same parts either
        // way.
        ViewState blank;
        ok = blank.save(file);
    }
    return ok;
}

bool CameraController::load(std::FILE* file)
{
    std::int32_t version = -1;
    if (!readInt(file, version) || version < 0 || version > SaveVersion)
        return false;
    Saved saved;
    // Seeding from the controller matters for version 0 records, which hold only target, yaw and
    // pitch ahead of the camera flag: the other fields then keep their present values when saved
    // is copied back.
    copyFields(*this, saved);
    auto i32 = [file](std::int32_t& v) { return readInt(file, v); };
    auto f32 = [file](float& v) { return readFloat(file, v); };
    auto vec = [file](Vector3& v) { return getVector(file, v); };
    if (!getVector(file, saved.target) || !readFloat(file, saved.yaw) || !readFloat(file, saved.pitch))
        return false;
    if (version >= 1 && !walkBody(saved, i32, f32, vec))
        return false;
    std::int32_t scriptedCamera = 0;
    if (!readInt(file, scriptedCamera))
        return false;
    // The scripted camera's record follows the flag; it replaces the running one only once the
    // whole record has been read.
    std::unique_ptr<ScriptedCameraBase, void (*)(ScriptedCameraBase*)> loaded(nullptr, [](ScriptedCameraBase* c) {
        // A load that fails after the camera was built ends here, so the new camera is cleared and
        // deleted rather than leaked.
        c->clear();
        delete c;
    });
    if (scriptedCamera != 0) {
        // Without a loader nothing here can step over the camera's record to reach the view state
        // behind it.
        if (!scriptedCameraLoader) {
            logMessage("Camera controller: a saved scripted camera cannot be restored\n");
            return false;
        }
        loaded.reset(scriptedCameraLoader(view_, file));
        if (!loaded)
            return false;
    }
    if (version >= 2) {
        if (viewState_) {
            if (!viewState_->load(file))
                return false;
        } else {
            // Reads and discards the stored view state, so the file still ends up past the whole
            // record.
            ViewState scratch;
            if (!scratch.load(file))
                return false;
        }
    } else if (viewState_) {
        // Records before version 2 carry no view state, so old picks are dropped and the picked
        // point becomes probeEnd, which is not in the record and keeps its running value.
        viewState_->clearPicks();
        viewState_->setPickedPoint(probeEnd);
    }
    // From here on the load can no longer be refused. The old camera goes first, so
    // setScriptedCamera finds the slot empty and hands back no camera that would need freeing.
    deleteScriptedCamera();
    setScriptedCamera(loaded.release());
    copyFields(saved, *this);
    // Replaces the radius just loaded: the field is read to keep its place in the record, but the
    // default applies after a load.
    pickRadius = 1.6f;
    // Velocities are not in the record; zeroing them keeps motion from before the load out of the
    // restored view.
    targetVelocity = Vector3();
    yawVelocity = pitchVelocity = distanceVelocity = 0.0f;
    smoothing = 0;
    return true;
}
