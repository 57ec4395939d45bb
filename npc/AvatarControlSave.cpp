// The avatar control's record in a saved game: the item in use, the seat and the bed.
#include "npc/AvatarControl.h"

#include "core/SaveStream.h"
#include "npc/AvatarControlWorld.h"

namespace {

void writeVector(const Vector3& v)
{
    SaveStream::writeF32(v.x);
    SaveStream::writeF32(v.y);
    SaveStream::writeF32(v.z);
}

bool readVector(Vector3& v)
{
    return SaveStream::readF32(v.x) && SaveStream::readF32(v.y) && SaveStream::readF32(v.z);
}

void writeTime(const AvatarControl::ClockTime& t)
{
    SaveStream::writeI32(t.day);
    SaveStream::writeU32(t.time);
}

bool readTime(AvatarControl::ClockTime& t)
{
    return SaveStream::readI32(t.day) && SaveStream::readU32(t.time);
}

bool validState(std::int32_t state)
{
    return state >= AvatarControl::NoSeat && state <= AvatarControl::GettingUp;
}

} // namespace

void AvatarControl::Record::write() const
{
    SaveStream::writeU32(version);
    SaveStream::writeU32(item);
    SaveStream::writeI32(useTimer);
    SaveStream::writeI32(seatState);
    SaveStream::writeI32(bedState);
    writeVector(seatPoint);
    writeVector(returnPoint);
    SaveStream::writeF32(savedStepHeight);
    SaveStream::writeI32(standTimer);
    SaveStream::writeI32(bedVariant);
    writeTime(restedAt);
    writeTime(sleepStart);
    SaveStream::writeI32(rested);
    SaveStream::writeI32(sleepSpeed);
}

bool AvatarControl::Record::read()
{
    std::uint32_t written = 0;
    Record in;
    const bool read = SaveStream::readU32(written) && written == version && SaveStream::readU32(in.item) &&
                      SaveStream::readI32(in.useTimer) && SaveStream::readI32(in.seatState) &&
                      SaveStream::readI32(in.bedState) && readVector(in.seatPoint) && readVector(in.returnPoint) &&
                      SaveStream::readF32(in.savedStepHeight) && SaveStream::readI32(in.standTimer) &&
                      SaveStream::readI32(in.bedVariant) && readTime(in.restedAt) && readTime(in.sleepStart) &&
                      SaveStream::readI32(in.rested) && SaveStream::readI32(in.sleepSpeed);
    if (!read || !validState(in.seatState) || !validState(in.bedState) || in.useTimer < 0) {
        SaveStream::error = true;
        return false;
    }
    *this = in;
    return true;
}

AvatarControl::Record AvatarControl::record() const
{
    Record out;
    out.item = interactionItem.save();
    out.useTimer = useTimer;
    out.seatState = seatState;
    out.bedState = bedState;
    out.seatPoint = seatPoint;
    out.returnPoint = returnPoint;
    out.savedStepHeight = savedStepHeight;
    out.standTimer = standTimer;
    out.bedVariant = bedVariant;
    out.restedAt = restedAt;
    out.sleepStart = sleepStart;
    out.rested = rested;
    out.sleepSpeed = sleepSpeed;
    return out;
}

void AvatarControl::restore(const Record& saved)
{
    interactionItem.load(saved.item);
    useTimer = saved.useTimer;
    seatState = saved.seatState;
    bedState = saved.bedState;
    seatPoint = saved.seatPoint;
    returnPoint = saved.returnPoint;
    savedStepHeight = saved.savedStepHeight;
    standTimer = saved.standTimer;
    bedVariant = saved.bedVariant;
    restedAt = saved.restedAt;
    sleepStart = saved.sleepStart;
    rested = saved.rested;
    sleepSpeed = bedState == Seated ? saved.sleepSpeed : 0;
    if (sleepSpeed > 0)
        avatarControlWorld().setGameSpeed(sleepSpeed);
}
