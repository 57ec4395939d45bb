// The vehicle's save record after the base support record. The view values taken at boarding (far
// and middle clip, camera distance, camera limits) fill five of the six words that close it;
// records written before they were kept hold zeros there.

#include "motion/supports/SteerableVehicle.h"

#include "core/SaveFields.h"
#include "core/SaveStream.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "scene/WorldView.h"
#include "world/Item.h"

#include <cmath>

// Writes the fields in a fixed sequence that load reads back; the two chains are matched by order
// alone, so a field added, dropped or moved here needs the same change there. The && chain stops
// at the first write that fails, and false then means the file holds only part of a record.
// reapplyControl and cameraPending are not written; load works the first out again from the item's
// flags.
bool SteerableVehicle::save(std::FILE* f)
{
    // The flag goes out as one byte holding 0 or 1, not as a word; load has to read the same width
    // or the view values after it would shift.
    const std::uint8_t slots = savedView.hudSlots ? 1 : 0;
    // The two zero words after travelDelta and the one at the end belong to no field. They hold
    // places that load skips in the same amounts.
    return MovingSupport::save(f) && SaveStream::writeU32(driver.save(), f) && SaveStream::writeF32(time, f) &&
           SaveStream::writeI32(moving, f) && SaveStream::writeI32(turning, f) && SaveStream::writeF32(heading, f) &&
           SaveStream::writeF32(turnStart, f) && SaveStream::writeF32(pendingTurn, f) && savefields::writeVector(f, travelStart) &&
           savefields::writeVector(f, position) && savefields::writeVector(f, travelDelta) && savefields::writeZeros(f, 2) &&
           SaveStream::writeI32(reset, f) && savefields::writeVector(f, viewOffset) && SaveStream::writeF32(swayStrength, f) &&
           SaveStream::writeI32(hitTimer, f) && SaveStream::writeI32(weaponTimer, f) && SaveStream::writeF32(roll, f) &&
           SaveStream::writeF32(pitch, f) && SaveStream::writeI32(travelElapsed, f) &&
           SaveStream::writeI32(travelDuration, f) && SaveStream::writeI32(turnElapsed, f) &&
           SaveStream::writeI32(turnDuration, f) && SaveStream::writeI32(seatTimer, f) &&
           SaveStream::writeI32(avatarAboard, f) && SaveStream::writeI32(transition, f) &&
           SaveStream::writeI32(transitionChecksGround, f) && SaveStream::writeI32(transitionDelay, f) &&
           SaveStream::writeI32(transitionElapsed, f) && savefields::writeVector(f, transitionEnd) &&
           savefields::writeVector(f, transitionStart) && SaveStream::writeF32(transitionEndHeading, f) &&
           SaveStream::writeF32(transitionStartHeading, f) && SaveStream::writeI32(savedView.hudMode, f) &&
           SaveStream::write(&slots, 1, 1, f) == 1 && SaveStream::writeF32(savedView.farClip, f) &&
           SaveStream::writeF32(savedView.middleClip, f) && SaveStream::writeI32(savedView.cameraDistance, f) &&
           SaveStream::writeI32(savedView.limits[0], f) && SaveStream::writeI32(savedView.limits[1], f) &&
           savefields::writeZeros(f, 1);
}

// Reads straight into the members, so after a false return the object holds a mix of read and
// earlier values. The driver handle, hudSlots and reapplyControl are set only once the whole
// record has passed the checks.
bool SteerableVehicle::load(std::FILE* f)
{
    std::uint32_t driverRow = 0;
    std::uint8_t slots = 1;
    const bool ok =
        MovingSupport::load(f) && SaveStream::readU32(driverRow, f) && SaveStream::readF32(time, f) &&
        SaveStream::readI32(moving, f) && SaveStream::readI32(turning, f) && SaveStream::readF32(heading, f) &&
        SaveStream::readF32(turnStart, f) && SaveStream::readF32(pendingTurn, f) && savefields::readVector(f, travelStart) &&
        savefields::readVector(f, position) && savefields::readVector(f, travelDelta) && savefields::skipWords(f, 2) &&
        SaveStream::readI32(reset, f) && savefields::readVector(f, viewOffset) && SaveStream::readF32(swayStrength, f) &&
        SaveStream::readI32(hitTimer, f) && SaveStream::readI32(weaponTimer, f) && SaveStream::readF32(roll, f) &&
        SaveStream::readF32(pitch, f) && SaveStream::readI32(travelElapsed, f) &&
        SaveStream::readI32(travelDuration, f) && SaveStream::readI32(turnElapsed, f) &&
        SaveStream::readI32(turnDuration, f) && SaveStream::readI32(seatTimer, f) &&
        SaveStream::readI32(avatarAboard, f) && SaveStream::readI32(transition, f) &&
        SaveStream::readI32(transitionChecksGround, f) && SaveStream::readI32(transitionDelay, f) &&
        SaveStream::readI32(transitionElapsed, f) && savefields::readVector(f, transitionEnd) && savefields::readVector(f, transitionStart) &&
        SaveStream::readF32(transitionEndHeading, f) && SaveStream::readF32(transitionStartHeading, f) &&
        SaveStream::readI32(savedView.hudMode, f) && SaveStream::read(&slots, 1, 1, f) == 1 &&
        SaveStream::readF32(savedView.farClip, f) && SaveStream::readF32(savedView.middleClip, f) &&
        SaveStream::readI32(savedView.cameraDistance, f) && SaveStream::readI32(savedView.limits[0], f) &&
        SaveStream::readI32(savedView.limits[1], f) && savefields::skipWords(f, 1);
    // The finite tests are needed beside the sign tests: NaN compares false with everything, so
    // "farClip < 0" alone would let it through. Zero is accepted for the durations and elapsed
    // times, and transition must be one of the enum's values, 0 to 2.
    if (!ok || transition < NoTransition || transition > Leaving || travelDuration < 0 || turnDuration < 0 ||
        travelElapsed < 0 || turnElapsed < 0 || transitionElapsed < 0 || !savefields::isFinite(position) || !savefields::isFinite(travelStart) ||
        !savefields::isFinite(travelDelta) || !std::isfinite(heading) || !std::isfinite(pendingTurn) ||
        !std::isfinite(savedView.farClip) || !std::isfinite(savedView.middleClip) || savedView.farClip < 0.0f ||
        savedView.middleClip < 0.0f || savedView.cameraDistance < 0)
        return false;
    // Set before the driverIsAvatar test below, so that the test sees the loaded driver and not
    // the earlier one.
    driver.load(driverRow);
    // Any byte other than 0 counts as true, so a stray value in the record never lands in the bool
    // itself.
    savedView.hudSlots = slots != 0;
    const Item* self = platform_.get();
    // isLive is asked first, so the flags are read only from a live item. The conditional covers
    // the whole && expression: 1 when the item is live and occupied, otherwise 0.
    reapplyControl = Item::isLive(self) && (self->flags() & flagOccupied) ? 1 : 0;
    // A far clip of exactly 0 marks a record without view values; any other value is kept as
    // stored.
    if (reapplyControl && driverIsAvatar() && savedView.farClip == 0.0f)
        takeSavedViewFromTheBoardedView();
    return true;
}

// A record written before the view values were kept, saved while the avatar drove: the world view,
// read before the supports, holds the boarded distances, which are 1.5 times those taken at
// boarding. The camera distance taken at boarding cannot be had back: the view's stands in for it
// (only the leaving glide ends at it). The limits before boarding are the controller's own (0, 0).
void SteerableVehicle::takeSavedViewFromTheBoardedView()
{
    // With no view the zeros from the record stay in place, and load still succeeds.
    const WorldView* view = CameraEffectHooks::get().view();
    if (!view)
        return;
    // Undoes the boarding factor: a boarded far clip of 30000 gives back 20000. Without the
    // division applyBoardedView would apply 1.5 a second time. The middle clip also feeds the
    // boarded camera distance, so a boarded 15000 becomes 10000, and 1.5 * 10000 - 2000 gives
    // 13000.
    savedView.farClip = view->farClip() / 1.5f;
    savedView.middleClip = view->middleClip() / 1.5f;
    savedView.cameraDistance = view->getCameraDistance();
    savedView.limits[0] = 0;
    savedView.limits[1] = 0;
}
