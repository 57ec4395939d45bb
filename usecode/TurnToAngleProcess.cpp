/*
 * Steers an NPC's yaw toward a heading over several frames and undoes its side effects at the end.
 * The constructor raises the NPC's moverCount and zeroes the controller's turn tolerance, run
 * moves the yaw on or stops, and terminate puts both back. The countdown and the watched value
 * live outside the process, so run reads them anew each frame and writes the countdown back. A
 * save stores these two pointers as field offsets, which load turns into pointers again.
 */
#include "usecode/TurnToAngleProcess.h"

#include "core/CrashBox.h"
#include "core/SaveFields.h"
#include "core/ScalarMath.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "npc/NpcFieldPointers.h"
#include "usecode/NpcWalks.h"
#include "usecode/UsecodeWorld.h"

#include <algorithm>
#include <cmath>

using namespace savefields;

namespace {


QOMovementCon* shownController(int npc)
{
    return npcwalk::shownItem(npc) ? npcwalk::controller(npc) : nullptr;
}

} // namespace

TurnToAngleProcess::TurnToAngleProcess()
{
    setName("TurnToAngleProcess");
    procType = type;
    setRunMask(63);
}

TurnToAngleProcess::TurnToAngleProcess(int npc, std::int32_t* countdown, float heading, std::int32_t* watched,
                                       std::int32_t watchedValue)
    : TurnToAngleProcess()
{
    npc_ = npc;
    target_ = heading;
    countdown_ = countdown;
    watched_ = watched;
    watchedValue_ = watchedValue;
    // Raised before the controller check, so that terminate, which lowers the count even for a
    // turn refused here, stays balanced.
    if (NPCRecord* record = npcwalk::record(npc))
        ++record->moverCount;
    QOMovementCon* con = shownController(npc);
    if (!con) {
        fail();
        return;
    }
    savedThreshold_ = con->walkingTurnTolerance();
    con->setWalkingTurnTolerance(0.0f);
}

void TurnToAngleProcess::run()
{
    // Checked first, so a changed value ends the turn without touching the countdown.
    if (watched_ && *watched_ != watchedValue_) {
        fail();
        return;
    }
    const UsecodeWorld* world = usecodeWorld();
    const float step = static_cast<float>(world ? world->frameStep() : 0);
    // A negative countdown sets no limit. With 33 ms frames 100 goes to 67, 34 and 1, then below
    // 1, where it is set to 0 and the turn ends.
    if (countdown_ && *countdown_ >= 0) {
        *countdown_ -= static_cast<std::int32_t>(step);
        if (*countdown_ < 1) {
            *countdown_ = 0;
            fail();
            return;
        }
    }
    QOMovementCon* con = shownController(npc_);
    if (!con) {
        fail();
        return;
    }
    const float diff = normalizeAngle(target_ - con->getYaw());
    // The rate caps the size and copysign restores the direction: at 50 ms a frame may turn 0.4
    // radians, so 1.0 to go takes 0.4, 0.4 and 0.2.
    const float turn = std::copysign(std::min(std::fabs(diff), step * turnRate_), diff);
    // For a slice below 0.008 radians (at the default rate) the exact heading is set instead of a
    // sum, so no rounding error stays behind.
    if (std::fabs(turn) < turnRate_) {
        con->setTargetYaw(normalizeAngle(target_), -1, false);
        logMessage("turn: NPC %d done", npc_);
        fail();
        return;
    }
    if (!con->setTargetYaw(normalizeAngle(con->getYaw() + turn), -1, false))
        fail();
}

void TurnToAngleProcess::terminate()
{
    // The guard keeps a second call from lowering the count twice.
    if (!ended_) {
        ended_ = true;
        if (NPCRecord* record = npcwalk::record(npc_); record && record->moverCount > 0)
            --record->moverCount;
        if (QOMovementCon* con = shownController(npc_))
            con->setWalkingTurnTolerance(savedThreshold_);
    }
    Process::terminate();
}

int TurnToAngleProcess::save(std::FILE* file)
{
    static const std::uint8_t reserved[16] = {};
    const bool written = Process::save(file) == 10 && writeWord(file, layerVersion) && writeInt(file, npc_)
        && writeFloat(file, target_) && writeInt(file, npcwalk::savedFieldOffset(countdown_))
        && writeInt(file, npcwalk::savedFieldOffset(watched_)) && writeInt(file, watchedValue_) && writeFloat(file, turnRate_)
        && writeFloat(file, savedThreshold_) && writeBytes(file, reserved, sizeof reserved);
    return written ? 1 : 0;
}

int TurnToAngleProcess::load(std::FILE* file)
{
    if (Process::load(file) != 10)
        return 0;
    std::uint32_t version = 0;
    std::int32_t npc = 0, countdown = 0, watched = 0, watchedValue = 0;
    float target = 0.0f, rate = 0.0f, threshold = 0.0f;
    std::uint8_t reserved[16];
    const bool read = readWord(file, version) && version == layerVersion && readInt(file, npc)
        && readFloat(file, target) && readInt(file, countdown) && readInt(file, watched)
        && readInt(file, watchedValue) && readFloat(file, rate) && readFloat(file, threshold)
        && readBytes(file, reserved, sizeof reserved);
    std::int32_t* countdownField = nullptr;
    std::int32_t* watchedField = nullptr;
    if (!read || npc < 0 || npc >= NPCRecord::tableSize || !npcFieldFromSaveOffset(countdown, countdownField)
        || !npcFieldFromSaveOffset(watched, watchedField) || !std::isfinite(target) || !std::isfinite(rate)
        || !std::isfinite(threshold))
        return 0;
    // Fields are assigned only after the whole layer has passed, so a refused one leaves them
    // unchanged.
    npc_ = npc;
    target_ = target;
    countdown_ = countdownField;
    watched_ = watchedField;
    watchedValue_ = watchedValue;
    turnRate_ = rate;
    savedThreshold_ = threshold;
    return 1;
}

TurnToAngleProcess* startTurnToAngle(int npc, std::int32_t* countdown, float heading, std::int32_t* watched,
                                     std::int32_t watchedValue)
{
    return new TurnToAngleProcess(npc, countdown, heading, watched, watchedValue);
}
