/*
 * Moves an item in straight legs between tagged eggs. After one idle call, run picks a starting
 * tag and then places the item by the share of the leg's time that has passed; when the time is
 * used up, arrive fires the triggers and asks setUpLeg for the next leg. A currentTag of -1 means
 * that no leg has been set up, which both run and terminate test. Saving includes the current leg,
 * so a loaded follower goes on from the middle of it.
 */
#include "usecode/PathEggFollower.h"

#include "core/SaveFields.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <cmath>

using namespace savefields;

namespace patheggfollower {

constexpr int usecodeRunMask = 63;
constexpr int eggRadius = 1280;
constexpr float defaultSpeed = -1.0f;

void report(Item* item, int which)
{
    if (triggerSystem && item)
        triggerSystem->triggerItem(item, which, 0);
}

} // namespace patheggfollower

PathEggFollower::PathEggFollower()
{
    setName("PathEggFollower");
    procType = type;
    setRunMask(patheggfollower::usecodeRunMask);
}

PathEggFollower::PathEggFollower(std::uint32_t flags, Item* moved) : PathEggFollower()
{
    item = moved;
    addItem(moved);
    setMapToCurrent();
    // Flags 0x1805 give first tag 5 and a slowness field of 3, stored as 1500. A field of 0 is
    // raised to 1, so the stored value runs from 500 to 15500.
    firstTag = flags & 0x7FF;
    const std::uint32_t t = (flags >> 11) & 0x1F;
    slowness = (t ? t : 1) * 500;
    firstRun = true;
}

bool PathEggFollower::setUpLeg(std::int32_t tag)
{
    UsecodeWorld& world = *usecodeWorld();
    Item* moved = item.get();
    legStart = world.position(moved);
    // The search is centred on the item's present position, not on the egg it last reached. When
    // nothing is found, the old egg, direction and elapsed time stay as they were.
    Item* found = world.findItemOfTypeWithTag(world.currentMap(), tag, pathEggType, legStart, patheggfollower::eggRadius);
    if (!found)
        return false;
    // The direction is the whole way to the egg, not a unit vector, so run can scale it by a
    // fraction. A leg of 300 units at slowness 1500 lasts 300 * 1500 / 500 = 900 ms.
    direction = Vector3::fromPosition(world.position(found)) - Vector3::fromPosition(legStart);
    // T ms per world unit (T x 500 stored).
    legDuration = static_cast<float>(static_cast<double>(direction.length()) * slowness / 500.0);
    egg = found;
    elapsed = 0;
    return true;
}

bool PathEggFollower::arrive()
{
    patheggfollower::report(egg.get(), 2);
    Item* moved = item.get();
    patheggfollower::report(moved, 2);
    // The triggers just run may have removed the item, so its handle is asked again before
    // setUpLeg needs the position.
    if (!item.get())
        return false;
    // Tags are expected to follow each other without gaps, since the first one not found ends the
    // round. With eggs 5, 6 and 7, the search for 8 fails and the path goes back to 5.
    ++currentTag;
    if (setUpLeg(currentTag))
        return true;
    currentTag = static_cast<std::int32_t>(firstTag);
    return setUpLeg(currentTag);
}

void PathEggFollower::run()
{
    if (firstRun) {
        firstRun = false;
        return;
    }
    UsecodeWorld* world = usecodeWorld();
    Item* moved = item.get();
    if (!world || !world->isShown(moved)) {
        fail();
        return;
    }
    if (currentTag < 0) {
        const std::int32_t stopped = world->getProperty(moved, stopProperty);
        currentTag = stopped ? stopped : static_cast<std::int32_t>(firstTag);
        if (!setUpLeg(currentTag)) {
            // Back to the no-leg value, so that terminate does not store a tag whose egg was not
            // found.
            currentTag = -1;
            fail();
            return;
        }
        // Cleared only once the leg is set up; a failed start leaves the remembered tag in place.
        if (stopped)
            world->setProperty(moved, stopProperty, 0);
    }
    elapsed += world->frameStep();
    // A leg of length 0 (an egg at the item's own place) is arrived at at once.
    if (legDuration > 0.0f && static_cast<float>(elapsed) <= legDuration) {
        // Each position is worked out from the leg's start, so the truncation to whole units does
        // not add up from step to step. At 225 ms of a 900 ms leg, t is 0.25 and a direction.x of
        // 100 adds 25.
        const float t = static_cast<float>(elapsed) / legDuration;
        const WorldPoint at(static_cast<std::int32_t>(legStart.x + direction.x * t),
                            static_cast<std::int32_t>(legStart.y + direction.y * t),
                            static_cast<std::int16_t>(legStart.z + direction.z * t));
        if (!world->slideTo(moved, at, world->orientation(moved), patheggfollower::defaultSpeed, true, nullptr)) {
            patheggfollower::report(moved, 3);
            fail();
        }
        return;
    }
    if (!arrive())
        fail();
}

void PathEggFollower::terminate()
{
    if (UsecodeWorld* world = usecodeWorld(); world && item.get() && currentTag != -1)
        world->setProperty(item.get(), stopProperty, currentTag);
    ItemProcess::terminate();
}

int PathEggFollower::save(std::FILE* file)
{
    // The chain stops at the first write that fails. Order and sizes must match load, and a change
    // to either needs a new layerVersion.
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, item.save())
        && writeWord(file, egg.save()) && writeWord(file, firstTag) && writeInt(file, currentTag)
        && writeWord(file, slowness) && writeWord(file, elapsed) && writeVector(file, direction)
        && writePoint(file, legStart) && writeFloat(file, legDuration) && writeWord(file, firstRun ? 1 : 0)
        && writeZeros(file, 4);
    return written ? 1 : 0;
}

int PathEggFollower::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t itemRow = 0;
    std::uint32_t eggRow = 0;
    std::uint32_t loadedFirst = 0;
    std::int32_t loadedCurrent = 0;
    std::uint32_t loadedSlowness = 0;
    std::uint32_t loadedElapsed = 0;
    Vector3 loadedDirection;
    WorldPoint loadedStart;
    float loadedDuration = 0.0f;
    std::uint32_t first = 0;
    // Everything is read into locals first, so a short record or another version leaves this
    // class's own fields untouched.
    if (!readWord(file, version) || version != layerVersion || !readWord(file, itemRow) || !readWord(file, eggRow)
        || !readWord(file, loadedFirst) || !readInt(file, loadedCurrent) || !readWord(file, loadedSlowness)
        || !readWord(file, loadedElapsed) || !readVector(file, loadedDirection) || !readPoint(file, loadedStart)
        || !readFloat(file, loadedDuration) || !readWord(file, first) || !skipWords(file, 4))
        return 0;
    // Both rows must lie inside the handle table before the handles take them, and the leg's
    // floats must be finite because run computes positions from them.
    if (itemRow >= ItemHandleTable::getRowCount() || eggRow >= ItemHandleTable::getRowCount()
        || !isFinite(loadedDirection) || !std::isfinite(loadedDuration))
        return 0;
    item.load(itemRow);
    egg.load(eggRow);
    firstTag = loadedFirst;
    currentTag = loadedCurrent;
    slowness = loadedSlowness;
    elapsed = loadedElapsed;
    direction = loadedDirection;
    legStart = loadedStart;
    legDuration = loadedDuration;
    firstRun = first != 0;
    return 1;
}
