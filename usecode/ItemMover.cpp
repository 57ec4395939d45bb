/*
 * Moves an item along a line fixed at construction, one placement per run, with the position
 * worked out from elapsed time. A blocked step either waits or ends the mover, and arrival fires
 * the item's script before the destination's. Each ending, arrival included, goes through fail().
 * Movers share a live count in the trigger system's registers, raised by the default constructor
 * and lowered once, by terminate or the destructor, whichever comes first.
 */
#include "usecode/ItemMover.h"

#include "core/CrashBox.h"
#include "core/SaveFields.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <cmath>

using namespace savefields;

namespace itemmover {

constexpr int usecodeRunMask = 63;
constexpr int tooManyMovers = 100;

void countMover(int change)
{
    if (triggerSystem)
        triggerSystem->registers().moverCount += change;
}

int moverCount()
{
    return triggerSystem ? triggerSystem->registers().moverCount : 0;
}

} // namespace itemmover

ItemMover::ItemMover()
{
    setName("ItemMover");
    procType = type;
    setRunMask(itemmover::usecodeRunMask);
    itemmover::countMover(1);
    counted = true;
}

// Delegating to the default constructor counts the mover once; a mover filled by load gets its
// count from there too.
ItemMover::ItemMover(std::uint32_t flags, Item* moved, Item* target) : ItemMover()
{
    flagWord = flags;
    item = moved;
    destination = target;
    addItem(moved);
    addItem(target);
    setMapToCurrent();
    // Flags 0x05 give 5 * 500 = 2500 ms. A field of 0 becomes 500, so the division in run has no
    // zero divisor.
    const std::uint32_t halves = flags & 0x1F;
    duration = (halves ? halves : 1) * 500;
    if (const UsecodeWorld* world = usecodeWorld()) {
        start = world->position(moved);
        end = world->position(target);
    }
    // Must precede delta: the path then has no vertical part, and the last step, which uses end
    // itself, keeps the height as well.
    if (flags & 0x40)
        end.z = start.z;
    delta = Vector3::fromPosition(end) - Vector3::fromPosition(start);
    firstRun = true;
}

ItemMover::~ItemMover()
{
    if (counted)
        itemmover::countMover(-1);
}

void ItemMover::run()
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || world->gameMode() != 1) {
        fail();
        return;
    }
    // The first run only clears the flag, so the step of that frame is not counted as travel.
    if (firstRun) {
        firstRun = false;
        return;
    }
    Item* moved = item.get();
    if (!moved) {
        fail();
        return;
    }
    // Kept so that a blocked step can be undone.
    const std::uint32_t before = elapsed;
    elapsed += world->frameStep();
    // At elapsed == duration the fraction is 1 but the mover is not done; one more run places it
    // exactly on end and reports.
    const bool final = elapsed > duration;
    WorldPoint candidate = end;
    if (!final) {
        const double t = static_cast<double>(elapsed) / duration;
        // Worked from start rather than from the last position, so truncation does not build up:
        // start 100, delta 50, 250 of 1000 ms gives 112.5, stored as 112.
        candidate.x = static_cast<std::int32_t>(start.x + delta.x * t);
        candidate.y = static_cast<std::int32_t>(start.y + delta.y * t);
        candidate.z = static_cast<std::int16_t>(start.z + delta.z * t);
    }
    // Items that are not solid skip the fit test even without flag 0x80.
    const bool fitTest = !(flagWord & 0x80) && (moved->flags() & Item::flagSolid);
    if (!world->place(moved, candidate, world->orientation(moved), fitTest)) {
        // The time is given back, so a waiting mover (0x20) tries again from the same point of the
        // path instead of jumping ahead once the way is free.
        elapsed = before;
        if (!(flagWord & 0x20)) {
            if (triggerSystem)
                triggerSystem->triggerItem(moved, 3, 0);
            fail();
        }
        return;
    }
    if (!final)
        return;
    if (triggerSystem) {
        triggerSystem->triggerItem(item.get(), 2, 0);
        // Taken after the item's own script, so only movers started by the destination's script
        // count as growth. The warning needs over 100 live movers and a rise of at least 2; it
        // stops nothing.
        const int before = itemmover::moverCount();
        triggerSystem->triggerItem(destination.get(), 2, 0);
        if (itemmover::moverCount() > itemmover::tooManyMovers && itemmover::moverCount() - before > 1)
            logMessage("Item mover creating too many new item movers!");
    }
    fail();
}

void ItemMover::terminate()
{
    // Clearing the flag keeps the destructor, or a second terminate, from lowering the count
    // again.
    if (counted) {
        itemmover::countMover(-1);
        counted = false;
    }
    ItemProcess::terminate();
}

int ItemMover::save(std::FILE* file)
{
    static const std::uint8_t reserved[16] = {};
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, flagWord)
        && writeWord(file, item.save()) && writeWord(file, destination.save()) && writeVector(file, delta)
        && writeWord(file, duration) && writeWord(file, elapsed) && writePoint(file, start) && writePoint(file, end)
        && writeWord(file, firstRun ? 1 : 0) && writeBytes(file, reserved, sizeof reserved);
    return written ? 1 : 0;
}

int ItemMover::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t flags = 0;
    std::uint32_t itemRow = 0;
    std::uint32_t destinationRow = 0;
    Vector3 loadedDelta;
    std::uint32_t loadedDuration = 0;
    std::uint32_t loadedElapsed = 0;
    WorldPoint loadedStart;
    WorldPoint loadedEnd;
    std::uint32_t first = 0;
    std::uint8_t reserved[16];
    // The reads must follow the order of save exactly. They fill locals, so a short or refused
    // record leaves this layer's fields untouched.
    if (!readWord(file, version) || version != layerVersion || !readWord(file, flags) || !readWord(file, itemRow)
        || !readWord(file, destinationRow) || !readVector(file, loadedDelta) || !readWord(file, loadedDuration)
        || !readWord(file, loadedElapsed) || !readPoint(file, loadedStart) || !readPoint(file, loadedEnd)
        || !readWord(file, first) || !readBytes(file, reserved, sizeof reserved))
        return 0;
    // A zero duration would be a divisor in run, and a delta that is not finite could not be cast
    // to coordinates. Rows are checked against the table before the handles are bound.
    if (loadedDuration == 0 || !isFinite(loadedDelta) || itemRow >= ItemHandleTable::getRowCount()
        || destinationRow >= ItemHandleTable::getRowCount())
        return 0;
    flagWord = flags;
    item.load(itemRow);
    destination.load(destinationRow);
    delta = loadedDelta;
    duration = loadedDuration;
    elapsed = loadedElapsed;
    start = loadedStart;
    end = loadedEnd;
    firstRun = first != 0;
    return 1;
}
