// The controller's save record. Counts, indexes and enumerations read back are checked, so a
// damaged record fails the load instead of reaching outside the queue or the tables.

#include "motion/movement/QOMovementCon.h"

#include "core/ProcessTable.h"
#include "motion/animation/FrameCallbackTable.h"
#include "core/SaveFields.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"

#include <algorithm>
#include <cmath>

using namespace savefields;

namespace {

// Version 2 adds whether the controller has yet to take its first step; version 3 where the model
// is drawn (a flag, then the place), which the movement puts between whole units.
constexpr std::int32_t Version = 3;
// Decides the record's layout for save and load alike: when set, the two item handles are left
// out. The record stores no sign of which layout it has, so it must be loaded with the same
// setting it was saved with, or the fields after the first handle are read from the wrong place.
bool carryOver = false;

// Must keep the same fields in the same order as readGround. The record holds two of these, one
// for the current ground and one inside the pending interrupt.
bool writeGround(std::FILE* f, const GroundRecord& g)
{
    return writeFloat(f, g.height) && writeFloat(f, g.slope) && writeVector(f, g.normal) && writeFloat(f, g.water) &&
           writeShort(f, g.onNpc) && writeShort(f, g.surfaceKind);
}

bool readGround(std::FILE* f, GroundRecord& g)
{
    return readFloat(f, g.height) && readFloat(f, g.slope) && readVector(f, g.normal) && readFloat(f, g.water) &&
           readShort(f, g.onNpc) && readShort(f, g.surfaceKind);
}

bool writeCommand(std::FILE* f, const MovementCommand& c)
{
    return writeInt(f, c.kind) && writeVector(f, c.target) && writeFloat(f, c.pitch) && writeFloat(f, c.yaw) &&
           writeInt(f, c.animation) && writeInt(f, c.run);
}

// A command's kind is taken as it stands, without a range check. Unlike the queue count, it does
// not make load refuse the record.
bool readCommand(std::FILE* f, MovementCommand& c)
{
    return readInt(f, c.kind) && readVector(f, c.target) && readFloat(f, c.pitch) && readFloat(f, c.yaw) &&
           readInt(f, c.animation) && readInt(f, c.run);
}

bool writeCallback(std::FILE* f, const MovementCallback& c)
{
    return writeInt(f, c.index) && writeInt(f, c.first) && writeInt(f, c.second);
}

// The index is tested once all three numbers are in, so an index the frame callback table does not
// accept makes the whole load fail. The two arguments are passed through unchecked.
bool readCallback(std::FILE* f, MovementCallback& c)
{
    return readInt(f, c.index) && readInt(f, c.first) && readInt(f, c.second) &&
           FrameCallbackTable::isValidIndex(c.index);
}

// A handle goes into the record as the single word its save() gives; readHandle turns that word
// back with load().
bool writeHandle(std::FILE* f, const ItemHandle& h)
{
    return writeWord(f, h.save());
}

// On a failed read the handle keeps its old value, because the word goes into a local first.
bool readHandle(std::FILE* f, ItemHandle& h)
{
    std::uint32_t index = 0;
    if (!readWord(f, index))
        return false;
    h.load(index);
    return true;
}

} // namespace

// Commits a loaded record from load's scratch controller. A field that is added to the record must
// be added here too, or it is read and then dropped. The body, the first-step flag and the loaded
// model place are left out on purpose of the list: load sets the last two itself, and the body
// stays the one this controller already has. Fields listed here that load neither reads nor sets,
// such as swimSound_, take the value of a newly constructed controller.
void QOMovementCon::copyState(const QOMovementCon& o)
{
    abilities_ = o.abilities_;
    state_ = o.state_;
    ground_ = o.ground_;
    item_ = o.item_;
    baseType_ = o.baseType_;
    shadow_ = o.shadow_;
    shadowScale_ = o.shadowScale_;
    shadowPos_ = o.shadowPos_;
    shadowPrevPos_ = o.shadowPrevPos_;
    shadowOrient_ = o.shadowOrient_;
    shadowPrevOrient_ = o.shadowPrevOrient_;
    shadowStrength_ = o.shadowStrength_;
    shadowValue_ = o.shadowValue_;
    orientation_ = o.orientation_;
    travelType_ = o.travelType_;
    returnTravelType_ = o.returnTravelType_;
    movement_ = o.movement_;
    runFlag_ = o.runFlag_;
    verticalSpeed_ = o.verticalSpeed_;
    startHeight_ = o.startHeight_;
    airTime_ = o.airTime_;
    horizontalSpeed_ = o.horizontalSpeed_;
    cylinderPos_ = o.cylinderPos_;
    meshPos_ = o.meshPos_;
    lastPos_ = o.lastPos_;
    slaveStartCopy_ = o.slaveStartCopy_;
    radius_ = o.radius_;
    height_ = o.height_;
    radiusScaled_ = o.radiusScaled_;
    heightScaled_ = o.heightScaled_;
    pitch_ = o.pitch_;
    roll_ = o.roll_;
    yaw_ = o.yaw_;
    targetPitch_ = o.targetPitch_;
    targetRoll_ = o.targetRoll_;
    targetYaw_ = o.targetYaw_;
    requestedPitch_ = o.requestedPitch_;
    strideDist_ = o.strideDist_;
    stridePeriod_ = o.stridePeriod_;
    yawRate_ = o.yawRate_;
    pitchRate_ = o.pitchRate_;
    rollRate_ = o.rollRate_;
    currentSpeed_ = o.currentSpeed_;
    targetSpeed_ = o.targetSpeed_;
    acceleration_ = o.acceleration_;
    defaultStride_ = o.defaultStride_;
    defaultPeriod_ = o.defaultPeriod_;
    defaultYawRate_ = o.defaultYawRate_;
    defaultPitchRate_ = o.defaultPitchRate_;
    defaultRollRate_ = o.defaultRollRate_;
    maxBank_ = o.maxBank_;
    turnTolerance_ = o.turnTolerance_;
    maxStep_ = o.maxStep_;
    steepRise_ = o.steepRise_;
    slideAngle_ = o.slideAngle_;
    maxClimb_ = o.maxClimb_;
    maxClimbWater_ = o.maxClimbWater_;
    deepWater_ = o.deepWater_;
    maxJumpDist_ = o.maxJumpDist_;
    maxJumpHeight_ = o.maxJumpHeight_;
    angularTolerance_ = o.angularTolerance_;
    swimDepth_ = o.swimDepth_;
    maxDrop_ = o.maxDrop_;
    furtherLimit_ = o.furtherLimit_;
    pitchTries_ = o.pitchTries_;
    yawTries_ = o.yawTries_;
    strideTries_ = o.strideTries_;
    strideDivisor_ = o.strideDivisor_;
    climbProbe_ = o.climbProbe_;
    overshoot_ = o.overshoot_;
    // The table is one contiguous block of TravelTypes rows by Movements columns, so a single flat
    // copy from its first element covers it.
    std::copy(&o.travelAnims_[0][0], &o.travelAnims_[0][0] + TravelTypes * Movements, &travelAnims_[0][0]);
    // Ten is the size of the landing table, and also the highest landingCount_ that load accepts.
    std::copy(o.landingAnims_, o.landingAnims_ + 10, landingAnims_);
    landingCount_ = o.landingCount_;
    currentAnim_ = o.currentAnim_;
    pendingAnim_ = o.pendingAnim_;
    animStart_ = o.animStart_;
    animBlend_ = o.animBlend_;
    speedRamp_ = o.speedRamp_;
    animSpeed_ = o.animSpeed_;
    eventKind_ = o.eventKind_;
    slaveStartTick_ = o.slaveStartTick_;
    slaveDuration_ = o.slaveDuration_;
    slaveStart_ = o.slaveStart_;
    slaveDisplacement_ = o.slaveDisplacement_;
    slaveStartCopy2_ = o.slaveStartCopy2_;
    slaveTimeDuration_ = o.slaveTimeDuration_;
    slaveDirection_ = o.slaveDirection_;
    slaveRate_ = o.slaveRate_;
    slaveSlope_ = o.slaveSlope_;
    lastRunTick_ = o.lastRunTick_;
    lastGroundCheck_ = o.lastGroundCheck_;
    groundCheckPeriod_ = o.groundCheckPeriod_;
    // Copies every slot, including those past queueCount_, just as the record holds every slot.
    std::copy(o.queue_, o.queue_ + QueueSlots, queue_);
    queueCount_ = o.queueCount_;
    interrupt_ = o.interrupt_;
    collisionCallback_ = o.collisionCallback_;
    doneCallback_ = o.doneCallback_;
    scale_ = o.scale_;
    probeCount_ = o.probeCount_;
    value16_ = o.value16_;
    failedSteps_ = o.failedSteps_;
    swimSpeed_ = o.swimSpeed_;
    swimSound_ = o.swimSound_;
    footstepSkip_ = o.footstepSkip_;
    holdUntil_ = o.holdUntil_;
    furtherWord_ = o.furtherWord_;
    debugType_ = o.debugType_;
}

// The setting is shared by all controllers and lasts until the next call, so a caller that turns
// it on for one transfer has to turn it off before ordinary saves and loads.
void QOMovementCon::setCarryOver(bool on)
{
    carryOver = on;
}

// Writes the record in a fixed order that load repeats field by field; there are no tags or
// lengths, so an insertion or a swap on one side alone shifts everything behind it. Returns 1 on
// success and 0 on failure. The ok chain stops writing at the first failure, which can leave a
// partial record in the stream.
int QOMovementCon::save(std::FILE* f)
{
    // Read once, so that the three ages written below are measured from the same moment.
    const std::uint32_t now = tick();
    // The version comes first, since load needs it before it can tell which later fields are
    // present. The base class's own record follows it directly.
    bool ok = writeInt(f, Version) && ItemProcess::save(f) == 1 && writeWord(f, abilities_) && writeWord(f, state_) &&
              writeGround(f, ground_);
    if (!carryOver)
        ok = ok && writeHandle(f, item_);
    ok = ok && writeInt(f, baseType_);
    if (!carryOver)
        ok = ok && writeHandle(f, shadow_);
    ok = ok && writeFloat(f, shadowScale_) && writeVector(f, shadowPos_) && writeVector(f, shadowPrevPos_) &&
         writeQuaternion(f, shadowOrient_) && writeQuaternion(f, shadowPrevOrient_) && writeShort(f, travelType_) &&
         writeShort(f, returnTravelType_) && writeShort(f, movement_) && writeInt(f, runFlag_) &&
         writeFloat(f, verticalSpeed_) && writeFloat(f, startHeight_) && writeFloat(f, airTime_) &&
         writeFloat(f, horizontalSpeed_) && writeVector(f, cylinderPos_) && writeVector(f, meshPos_) &&
         writeVector(f, lastPos_) && writeVector(f, slaveStartCopy_);
    // The order of this list is part of the format. It has to match, entry by entry, the list of
    // pointers in load; two floats swapped on one side would still load without an error, but into
    // the wrong fields.
    const float floats1[] = {radius_, height_, radiusScaled_, heightScaled_, pitch_, roll_, yaw_, targetPitch_,
                             targetRoll_, targetYaw_, requestedPitch_, strideDist_, stridePeriod_, yawRate_,
                             pitchRate_, rollRate_, currentSpeed_, targetSpeed_, acceleration_, defaultStride_,
                             defaultPeriod_, defaultYawRate_, defaultPitchRate_, defaultRollRate_, maxBank_,
                             turnTolerance_, maxStep_, steepRise_, slideAngle_, maxClimb_, maxClimbWater_,
                             deepWater_, maxJumpDist_, maxJumpHeight_, angularTolerance_, swimDepth_, maxDrop_,
                             furtherLimit_};
    for (float v : floats1)
        ok = ok && writeFloat(f, v);
    ok = ok && writeInt(f, pitchTries_) && writeInt(f, yawTries_) && writeInt(f, strideTries_) &&
         writeFloat(f, strideDivisor_) && writeFloat(f, climbProbe_) && writeFloat(f, overshoot_);
    // The number of ids written depends on TravelTypes and Movements, so changing either constant
    // changes the record's length and makes existing records unreadable without a new version.
    for (const auto& row : travelAnims_)
        for (std::int32_t id : row)
            ok = ok && writeInt(f, id);
    for (std::int32_t id : landingAnims_)
        ok = ok && writeInt(f, id);
    // Ticks are stored as ages, because the clock may stand elsewhere when the record is loaded.
    // With now at 5000 and slaveStartTick_ at 4200, the word written is 800. The subtraction is
    // unsigned, so it stays right when the tick counter has wrapped between the two moments.
    ok = ok && writeInt(f, landingCount_) && writeInt(f, currentAnim_) && writeInt(f, pendingAnim_) &&
         writeInt(f, animStart_) && writeInt(f, animBlend_) && writeFloat(f, animSpeed_) && writeInt(f, eventKind_) &&
         writeWord(f, now - slaveStartTick_) && writeInt(f, slaveDuration_) && writeVector(f, slaveStart_) &&
         writeVector(f, slaveDisplacement_) && writeVector(f, slaveStartCopy2_) && writeInt(f, slaveTimeDuration_) &&
         writeVector(f, slaveDirection_) && writeFloat(f, slaveRate_) && writeFloat(f, slaveSlope_) &&
         writeWord(f, now - lastRunTick_) && writeWord(f, now - lastGroundCheck_) && writeInt(f, groundCheckPeriod_);
    // Unused slots are written as well, which keeps the record's length independent of
    // queueCount_.
    for (const MovementCommand& c : queue_)
        ok = ok && writeCommand(f, c);
    // holdUntil_ goes out as a plain tick rather than an age; load reads it only to get past it
    // and then sets it to 0. The first-step flag at the end is the field that version 2 added.
    ok = ok && writeShort(f, queueCount_) && writeInt(f, interrupt_.travelType) &&
         writeVector(f, interrupt_.position) && writeGround(f, interrupt_.ground) &&
         writeCallback(f, collisionCallback_) && writeCallback(f, doneCallback_) && writeFloat(f, scale_) &&
         writeShort(f, probeCount_) && writeShort(f, value16_) && writeShort(f, failedSteps_) && writeFloat(f, swimSpeed_) &&
         writeInt(f, debugType_) && writeWord(f, holdUntil_) && writeInt(f, furtherWord_) &&
         writeInt(f, firstRun_ ? 1 : 0);
    // With no body or no element the flag is 0 and a default vector follows, so the place takes
    // the same room in the record either way.
    const Element* model = body_ ? body_->element() : nullptr;
    ok = ok && writeByte(f, model ? 1 : 0) && writeVector(f, model ? model->getPosition() : Vector3());
    return ok ? 1 : 0;
}

// Works in stages: version and base record, then every field into a scratch controller, then the
// range checks, then ticks and links made valid for the present, and last the copy into this
// controller. Returns 1 on success and 0 for a refused record.
int QOMovementCon::load(std::FILE* f)
{
    std::int32_t version = 0;
    // Versions 1 to 3 are accepted; a record from a later format is refused, as its layout is
    // unknown here.
    if (!readInt(f, version) || version < 1 || version > Version || ItemProcess::load(f) != 1)
        return 0;
    // Read into a copy, so a refused record leaves this controller as it was.
    // The copy is never a live process: it stays out of the process table. It has no body, so that
    // going it leaves the shadow item it may share with this controller (a carried-over avatar's).
    const bool registering = processTable().isRegistrationEnabled();
    // Registration is switched off just for the constructor below and then put back to its earlier
    // setting, not simply to on, as the caller may already have had it off.
    processTable().setRegistrationEnabled(false);
    QOMovementCon in;
    processTable().setRegistrationEnabled(registering);
    bool ok = readWord(f, in.abilities_) && readWord(f, in.state_) && readGround(f, in.ground_);
    // In carry-over mode the record has no word here. The scratch handle stays as constructed
    // until it is filled from this controller further down.
    if (!carryOver)
        ok = ok && readHandle(f, in.item_);
    ok = ok && readInt(f, in.baseType_);
    if (!carryOver)
        ok = ok && readHandle(f, in.shadow_);
    ok = ok && readFloat(f, in.shadowScale_) && readVector(f, in.shadowPos_) && readVector(f, in.shadowPrevPos_) &&
         readQuaternion(f, in.shadowOrient_) && readQuaternion(f, in.shadowPrevOrient_) &&
         readShort(f, in.travelType_) && readShort(f, in.returnTravelType_) && readShort(f, in.movement_) &&
         readInt(f, in.runFlag_) && readFloat(f, in.verticalSpeed_) && readFloat(f, in.startHeight_) &&
         readFloat(f, in.airTime_) && readFloat(f, in.horizontalSpeed_) && readVector(f, in.cylinderPos_) &&
         readVector(f, in.meshPos_) && readVector(f, in.lastPos_) && readVector(f, in.slaveStartCopy_);
    // Pointers in the same order as the values listed in save, so that one loop can fill them all.
    float* floats1[] = {&in.radius_, &in.height_, &in.radiusScaled_, &in.heightScaled_, &in.pitch_, &in.roll_,
                        &in.yaw_, &in.targetPitch_, &in.targetRoll_, &in.targetYaw_, &in.requestedPitch_,
                        &in.strideDist_, &in.stridePeriod_, &in.yawRate_, &in.pitchRate_, &in.rollRate_,
                        &in.currentSpeed_, &in.targetSpeed_, &in.acceleration_, &in.defaultStride_,
                        &in.defaultPeriod_, &in.defaultYawRate_, &in.defaultPitchRate_, &in.defaultRollRate_,
                        &in.maxBank_, &in.turnTolerance_, &in.maxStep_, &in.steepRise_, &in.slideAngle_,
                        &in.maxClimb_, &in.maxClimbWater_, &in.deepWater_, &in.maxJumpDist_, &in.maxJumpHeight_,
                        &in.angularTolerance_, &in.swimDepth_, &in.maxDrop_, &in.furtherLimit_};
    for (float* v : floats1)
        ok = ok && readFloat(f, *v);
    ok = ok && readInt(f, in.pitchTries_) && readInt(f, in.yawTries_) && readInt(f, in.strideTries_) &&
         readFloat(f, in.strideDivisor_) && readFloat(f, in.climbProbe_) && readFloat(f, in.overshoot_);
    for (auto& row : in.travelAnims_)
        for (std::int32_t& id : row)
            ok = ok && readInt(f, id);
    for (std::int32_t& id : in.landingAnims_)
        ok = ok && readInt(f, id);
    // Ages read from the record wait here and become ticks only after the whole record has been
    // accepted.
    std::uint32_t slaveAge = 0, runAge = 0, checkAge = 0;
    ok = ok && readInt(f, in.landingCount_) && readInt(f, in.currentAnim_) && readInt(f, in.pendingAnim_) &&
         readInt(f, in.animStart_) && readInt(f, in.animBlend_) && readFloat(f, in.animSpeed_) &&
         readInt(f, in.eventKind_) && readWord(f, slaveAge) && readInt(f, in.slaveDuration_) &&
         readVector(f, in.slaveStart_) && readVector(f, in.slaveDisplacement_) && readVector(f, in.slaveStartCopy2_) &&
         readInt(f, in.slaveTimeDuration_) && readVector(f, in.slaveDirection_) && readFloat(f, in.slaveRate_) &&
         readFloat(f, in.slaveSlope_) && readWord(f, runAge) && readWord(f, checkAge) &&
         readInt(f, in.groundCheckPeriod_);
    for (MovementCommand& c : in.queue_)
        ok = ok && readCommand(f, c);
    ok = ok && readShort(f, in.queueCount_) && readInt(f, in.interrupt_.travelType) &&
         readVector(f, in.interrupt_.position) && readGround(f, in.interrupt_.ground) &&
         readCallback(f, in.collisionCallback_) && readCallback(f, in.doneCallback_) && readFloat(f, in.scale_) &&
         readShort(f, in.probeCount_) && readShort(f, in.value16_) && readShort(f, in.failedSteps_) &&
         readFloat(f, in.swimSpeed_) && readInt(f, in.debugType_) && readWord(f, in.holdUntil_) &&
         readInt(f, in.furtherWord_);
    // A record older than version 2 does not say: its controller takes a first step again.
    std::int32_t firstRun = firstRun_ ? 1 : 0;
    // Anything but 0 or 1 fails the load. For a version 1 record nothing is read, and the value
    // taken from this controller above stays.
    if (version >= 2)
        ok = ok && readInt(f, firstRun) && (firstRun == 0 || firstRun == 1);
    // An older record leaves the model where its item's whole units put it.
    std::uint8_t modelPlaced = 0;
    Vector3 modelPlace;
    // The place must be finite even when the flag says no model was placed, so an infinity or a
    // NaN never gets through to the position of a model.
    if (version >= 3)
        ok = ok && readByte(f, modelPlaced) && readVector(f, modelPlace) && modelPlaced <= 1 &&
             std::isfinite(modelPlace.x) && std::isfinite(modelPlace.y) && std::isfinite(modelPlace.z);
    // Counts and enumerations index the queue and the tables: out-of-range values fail the load.
    ok = ok && in.queueCount_ >= 0 && in.queueCount_ <= QueueLimit && in.landingCount_ >= 0 &&
         in.landingCount_ <= 10 && in.travelType_ >= 0 && in.travelType_ < TravelTypes &&
         in.returnTravelType_ >= 0 && in.returnTravelType_ < TravelTypes && in.movement_ >= 0 &&
         in.movement_ < Movements && in.strideTries_ >= 0 && in.strideTries_ <= MaxStrideTries;
    // The last point at which the record can be refused. Nothing below can fail, so the scratch
    // state is copied over either whole or not at all.
    if (!ok)
        return 0;
    // Ages turn back into ticks on the present clock. An age of 800 loaded at tick 100 gives 100 -
    // 800, which wraps to 4294966596; a later now minus that start counts on from 800, so a slave
    // motion under way resumes at the same point.
    const std::uint32_t now = tick();
    in.slaveStartTick_ = now - slaveAge;
    in.lastRunTick_ = now - runAge;
    in.lastGroundCheck_ = now - checkAge;
    // The saved tick belongs to the clock of the time of saving and would mean nothing against the
    // present one, so no hold survives a load.
    in.holdUntil_ = 0;
    in.footstepSkip_ = 0;
    in.support_ = nullptr;
    // The record does not say what the controller stood on, so the bit that claims a support must
    // not survive. startClimb, for one, refuses to climb while it is set.
    in.state_ &= ~OnSupport;
    // The speeds and acceleration carry a ramp under way; the next clip chosen sets the ramp again.
    in.speedRamp_ = in.animBlend_;
    // Must come before copyState, which would otherwise overwrite this controller's item and
    // shadow with the empty scratch handles.
    if (carryOver) {
        in.item_ = item_;
        in.shadow_ = shadow_;
    }
    copyState(in);
    // A controller that has stepped goes on from its record: a first step again would stop it,
    // drop its queue and check the ground out of turn.
    firstRun_ = firstRun != 0;
    // In carry-over mode the place is read but not marked for use, so the saved position is not
    // applied to the model of the controller that takes over the state.
    modelPlaceLoaded_ = modelPlaced != 0 && !carryOver;
    loadedModelPlace_ = modelPlace;
    return 1;
}
