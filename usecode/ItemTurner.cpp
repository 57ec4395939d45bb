/*
 * Rotates an item where it stands, working out each orientation from the starting one and the
 * elapsed time. The constructor unpacks the flag word, run places the item at the current fraction
 * of the turn, and orientationAt holds the maths for relative and absolute turns. When the turn
 * completes or is blocked, run records a result and calls fail(); the trigger is fired from
 * terminate, which clears the result first.
 */
#include "usecode/ItemTurner.h"

#include "core/SaveFields.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <cmath>

using namespace savefields;

namespace itemturner {

constexpr int usecodeRunMask = 63;
constexpr float radiansPerDegree = 0.017453292f;

enum Result : std::uint32_t { None = 0, Reached = 1, Blocked = 2 };

} // namespace itemturner

ItemTurner::ItemTurner()
{
    setName("ItemTurner");
    procType = type;
    setRunMask(itemturner::usecodeRunMask);
}

ItemTurner::ItemTurner(std::uint32_t flags, Item* moved, int selector) : ItemTurner()
{
    flagWord = flags & 0xFFFF;
    item = moved;
    addItem(moved);
    setMapToCurrent();
    if (const UsecodeWorld* world = usecodeWorld())
        start = world->orientation(moved);
    // Flags 0x105A hold 2 in bits 11 to 15 and 90 in the low nine: 1000 ms and about 1.5708
    // radians. Adding 0x200 makes it -90 degrees. Nine bits reach 511, so more than a full turn is
    // possible.
    duration = ((flagWord >> 11) & 0x1F) * 500;
    angle = static_cast<float>(flagWord & 0x1FF) * itemturner::radiansPerDegree * ((flagWord & 0x200) ? -1.0f : 1.0f);
    // A negative selector wraps to a large value and so falls under the y axis in orientationAt.
    axis = static_cast<std::uint32_t>(selector);
    firstRun = true;
}

Quaternion ItemTurner::orientationAt(float fraction) const
{
    const char letter = axis == 0 ? 'Z' : axis == 1 ? 'X' : 'Y';
    // The angle is the end orientation here, so it goes in whole and the fraction only blends from
    // start towards it.
    if (flagWord & 0x400)
        return Quaternion::slerp(start, Quaternion::fromAxisLetter(letter, angle), fraction);
    // Scaling the angle keeps the direction and length of turns beyond 180 degrees: 270 at
    // fraction 0.5 is 135.
    const Quaternion turn = Quaternion::fromAxisLetter(letter, angle * fraction);
    // The side of the product chooses the frame: on the right the turn is about the item's own
    // axis, on the left about the world's.
    return axis == 0 ? Quaternion::product(start, turn) : Quaternion::product(turn, start);
}

void ItemTurner::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* moved = item.get();
    // Ending here leaves the result at None, so a hidden item fires no trigger.
    if (!world || !moved || !(moved->flags() & Item::flagShown)) {
        fail();
        return;
    }
    if (firstRun) {
        firstRun = false;
        return;
    }
    elapsed += world->frameStep();
    // Read afresh on each run, so an item moved by something else meanwhile turns where it now is.
    const WorldPoint at = world->position(moved);
    if (elapsed > duration) {
        // The end is computed at exactly 1, since elapsed has overshot the duration. Normalising
        // removes the rounding of the product before the orientation is kept as start.
        Quaternion whole = orientationAt(1.0f);
        whole.normalize();
        const bool fits = world->place(moved, at, whole, true);
        if (fits)
            start = whole;
        result = fits ? itemturner::Reached : itemturner::Blocked;
        fail();
        return;
    }
    // Without a duration nothing turns until a frame's step passes it.
    const float fraction = duration > 0 ? static_cast<float>(elapsed) / static_cast<float>(duration) : 0.0f;
    // A block ends the turn at once, with no waiting, and run leaves the item as last placed.
    if (!world->place(moved, at, orientationAt(fraction), true)) {
        result = itemturner::Blocked;
        fail();
    }
}

void ItemTurner::terminate()
{
    // The report runs before the turner ends; a report that stops it again finds no result left.
    const std::uint32_t which = result == itemturner::Reached ? 2 : result == itemturner::Blocked ? 3 : 0;
    result = itemturner::None;
    // Copied before the member is cleared, as the report still needs the item.
    ItemHandle reported = item;
    item = ItemHandle();
    if (which && triggerSystem && reported.get())
        triggerSystem->triggerItem(reported.get(), static_cast<int>(which), 0);
    ItemProcess::terminate();
}

int ItemTurner::save(std::FILE* file)
{
    static const std::uint8_t reserved[16] = {};
    // The literal 0 fills the word that load reads into unused; dropping it would shift each later
    // field.
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, flagWord)
        && writeWord(file, item.save()) && writeQuaternionWxyz(file, start) && writeWord(file, 0)
        && writeWord(file, duration) && writeWord(file, elapsed) && writeFloat(file, angle) && writeWord(file, axis)
        && writeWord(file, result) && writeWord(file, firstRun ? 1 : 0) && writeBytes(file, reserved, sizeof reserved);
    return written ? 1 : 0;
}

int ItemTurner::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t flags = 0;
    std::uint32_t itemRow = 0;
    Quaternion loadedStart;
    std::uint32_t unused = 0;
    std::uint32_t loadedDuration = 0;
    std::uint32_t loadedElapsed = 0;
    float loadedAngle = 0.0f;
    std::uint32_t loadedAxis = 0;
    std::uint32_t loadedResult = 0;
    std::uint32_t first = 0;
    std::uint8_t reserved[16];
    if (!readWord(file, version) || version != layerVersion || !readWord(file, flags) || !readWord(file, itemRow)
        || !readQuaternionWxyz(file, loadedStart) || !readWord(file, unused) || !readWord(file, loadedDuration)
        || !readWord(file, loadedElapsed) || !readFloat(file, loadedAngle) || !readWord(file, loadedAxis)
        || !readWord(file, loadedResult) || !readWord(file, first) || !readBytes(file, reserved, sizeof reserved))
        return 0;
    // A duration of 0 is accepted because run guards its division, and the axis needs no check
    // because any value other than 0 and 1 means y. A result above Blocked is refused.
    if (!std::isfinite(loadedAngle) || !std::isfinite(loadedStart.w) || !std::isfinite(loadedStart.x)
        || !std::isfinite(loadedStart.y) || !std::isfinite(loadedStart.z) || loadedResult > itemturner::Blocked
        || itemRow >= ItemHandleTable::getRowCount())
        return 0;
    flagWord = flags;
    item.load(itemRow);
    start = loadedStart;
    duration = loadedDuration;
    elapsed = loadedElapsed;
    angle = loadedAngle;
    axis = loadedAxis;
    result = loadedResult;
    firstRun = first != 0;
    return 1;
}
