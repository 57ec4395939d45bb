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

// The chain stops at the first failed value, so v may be left partly filled when the answer is
// false.
bool readVector(Vector3& v)
{
    return SaveStream::readF32(v.x) && SaveStream::readF32(v.y) && SaveStream::readF32(v.z);
}

void writeTime(const AvatarSeatFields::ClockTime& t)
{
    SaveStream::writeI32(t.day);
    SaveStream::writeU32(t.time);
}

bool readTime(AvatarSeatFields::ClockTime& t)
{
    return SaveStream::readI32(t.day) && SaveStream::readU32(t.time);
}

bool validState(std::int32_t state)
{
    return state >= AvatarControl::NoSeat && state <= AvatarControl::GettingUp;
}

} // namespace

// The stream holds bare values without field names, so read must take them in exactly this order.
// A changed layout needs a new version number, by which read refuses records of the old one.
void AvatarControl::Record::write() const
{
    SaveStream::writeU32(version);
    SaveStream::writeU32(item);
    SaveStream::writeI32(useTimer);
    SaveStream::writeI32(seat.seatState);
    SaveStream::writeI32(seat.bedState);
    writeVector(seat.seatPoint);
    writeVector(seat.returnPoint);
    SaveStream::writeF32(seat.savedStepHeight);
    SaveStream::writeI32(seat.standTimer);
    SaveStream::writeI32(seat.bedVariant);
    writeTime(seat.restedAt);
    writeTime(seat.sleepStart);
    SaveStream::writeI32(seat.rested);
    SaveStream::writeI32(seat.sleepSpeed);
}

bool AvatarControl::Record::read()
{
    std::uint32_t written = 0;
    // Everything lands in a local record first, so a failed read leaves this one as it was.
    Record in;
    AvatarSeatFields& s = in.seat;
    const bool read = SaveStream::readU32(written) && written == version && SaveStream::readU32(in.item) &&
                      SaveStream::readI32(in.useTimer) && SaveStream::readI32(s.seatState) &&
                      SaveStream::readI32(s.bedState) && readVector(s.seatPoint) && readVector(s.returnPoint) &&
                      SaveStream::readF32(s.savedStepHeight) && SaveStream::readI32(s.standTimer) &&
                      SaveStream::readI32(s.bedVariant) && readTime(s.restedAt) && readTime(s.sleepStart) &&
                      SaveStream::readI32(s.rested) && SaveStream::readI32(s.sleepSpeed);
    // Both states must lie in 0 to 4: a written 5 sets the stream's error even though every value
    // could be read.
    if (!read || !validState(s.seatState) || !validState(s.bedState) || in.useTimer < 0) {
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
    // The assignment slices the control down to its seat base, so held directions and locks stay
    // out of the record.
    out.seat = *this;
    return out;
}

void AvatarControl::restore(const Record& saved)
{
    interactionItem.load(saved.item);
    useTimer = saved.useTimer;
    static_cast<AvatarSeatFields&>(*this) = saved.seat;
    // The speed counts just for a bed lain in: state 3 with 200 sets the game to 200 again, any
    // other state drops it to 0.
    if (bedState != Seated)
        sleepSpeed = 0;
    if (sleepSpeed > 0)
        avatarControlWorld().setGameSpeed(sleepSpeed);
}
