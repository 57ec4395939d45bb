// The scripted camera's record inside the camera controller's block.

#include "usecode/ScriptedCamera.h"

#include <cmath>
#include <memory>

#include "core/SaveFields.h"
#include "world/ItemHandleTable.h"

namespace {

using namespace savefields;

// Six floats, 24 bytes, in the order readPose takes them; changing one without the other shifts
// the rest of the record.
bool writePose(std::FILE* f, const ScriptedCamera::Pose& p)
{
    return writeVector(f, p.target) && writeFloat(f, p.yaw) && writeFloat(f, p.pitch) && writeFloat(f, p.distance);
}

// Beyond a short read, a NaN or an infinity in a component also fails, which makes the load refuse
// the whole camera.
bool readPose(std::FILE* f, ScriptedCamera::Pose& p)
{
    return readVector(f, p.target) && readFloat(f, p.yaw) && readFloat(f, p.pitch) && readFloat(f, p.distance) &&
           isFinite(p.target) && std::isfinite(p.yaw) && std::isfinite(p.pitch) && std::isfinite(p.distance);
}

bool readFinite(std::FILE* f, float& v)
{
    return readFloat(f, v) && std::isfinite(v);
}

} // namespace

// The order here is the file format and must match readRecord. The fields come to RecordSize: 16
// bytes up to the flags, 72 for three poses, 12, then 24 for the next pose, 57 up to the rates and
// the reserved 16, 197 in all. The chain stops at the first failed write.
bool ScriptedCamera::save(std::FILE* file) const
{
    const std::uint8_t reserved[16] = {};
    return writeInt(file, SaveVersion) && writeInt(file, time_) && writeWord(file, item_.save()) &&
           writeWord(file, flags_) && writePose(file, return_) && writePose(file, start_) && writePose(file, delta_) &&
           writeFloat(file, elapsed_) && writeFloat(file, duration_) && writeWord(file, nextPending_) &&
           writePose(file, next_) && writeFloat(file, nextDuration_) && writeWord(file, savedCameraMode_) &&
           writeWord(file, firstFrame_) && writeInt(file, mode_) && writeVector(file, fixedEye_) &&
           writeWord(file, realTime_) && writeBytes(file, &savedInput_, 1) && writeFloat(file, rateA_) &&
           writeFloat(file, rateB_) && writeWord(file, effectItem_.save()) && writeWord(file, interfaceSaved_) &&
           writeInt(file, savedInterfaceMode_) && writeInt(file, savedSlotSwitch_) && writeBytes(file, reserved, 16);
}

// Fills the members as it reads, so a refused record leaves the camera half filled; load then
// discards it.
bool ScriptedCamera::readRecord(std::FILE* file)
{
    std::int32_t version = 0;
    std::uint32_t itemRow = 0;
    std::uint32_t effectRow = 0;
    std::uint8_t reserved[16];
    if (!readInt(file, version) || (version != SaveVersion && version != OldSaveVersion))
        return false;
    if (!(readInt(file, time_) && readWord(file, itemRow) && readWord(file, flags_) && readPose(file, return_) &&
          readPose(file, start_) && readPose(file, delta_) && readFinite(file, elapsed_) &&
          readFinite(file, duration_) && readWord(file, nextPending_) && readPose(file, next_) &&
          readFinite(file, nextDuration_) && readWord(file, savedCameraMode_) && readWord(file, firstFrame_) &&
          readInt(file, mode_) && readVector(file, fixedEye_) && isFinite(fixedEye_) && readWord(file, realTime_) &&
          readBytes(file, &savedInput_, 1)))
        return false;
    // A version 5 record goes from the input byte straight to the reserved bytes, 24 bytes
    // shorter: effectRow stays 0 and the rates keep their defaults.
    if (version == SaveVersion &&
        !(readFinite(file, rateA_) && readFinite(file, rateB_) && readWord(file, effectRow) &&
          readWord(file, interfaceSaved_) && readInt(file, savedInterfaceMode_) && readInt(file, savedSlotSwitch_)))
        return false;
    if (!readBytes(file, reserved, 16) || mode_ < TimedPoses || mode_ > Spin)
        return false;
    // Both rows are checked before either handle is loaded, so a row outside the table reaches
    // neither.
    if (itemRow >= ItemHandleTable::getRowCount() || effectRow >= ItemHandleTable::getRowCount())
        return false;
    item_.load(itemRow);
    effectItem_.load(effectRow);
    return true;
}

// The unique_ptr deletes the camera when the record is refused; on success ownership passes to the
// caller.
ScriptedCamera* ScriptedCamera::load(WorldView* view, std::FILE* file)
{
    std::unique_ptr<ScriptedCamera> camera(new ScriptedCamera(view));
    if (!camera->readRecord(file))
        return nullptr;
    return camera.release();
}
