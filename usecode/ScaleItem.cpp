/*
 * Drives an item's scale over game time and keeps the item marked busy meanwhile. The constructor
 * applies the start scale and sets the marker, and run computes the eased steps in between. The
 * last step is left to terminate, which writes the end scale, puts the marker back and starts the
 * end action, so an early end leaves the same result.
 */
#include "usecode/ScaleItem.h"

#include "core/SaveFields.h"
#include "core/WorldPoint.h"
#include "motion/movement/QOMovementCon.h"
#include "usecode/AppearDisappear.h"
#include "usecode/FadeItem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProcessLookup.h"
#include "world/Type.h"

#include <cmath>
#include <numbers>

using namespace savefields;

namespace scaleitem {

constexpr int usecodeRunMask = 63;
constexpr int busyProperty = 88;

// An NPC's controller takes its new size by being seated again where it stands, as it faces.
void reseatNpc(Item* item)
{
    if (item->type() >= Type::npcTypeCount)
        return;
    // Position and yaw come from the controller itself; an NPC without one is left alone.
    if (QOMovementCon* con = QOMovementCon::controllerOf(ItemHandle(item)))
        con->cacheIn(Vector3::fromPosition(WorldPoint(con->getPositionRef())), con->getYaw(), false);
}

} // namespace scaleitem

ScaleItem::ScaleItem()
{
    setName("ScaleItem");
    procType = type;
    setRunMask(scaleitem::usecodeRunMask);
}

ScaleItem::ScaleItem(Item* scaled, std::uint32_t durationMs, const Vector3& from, const Vector3& to, int action,
                     std::uint32_t argument)
    : ScaleItem()
{
    item = scaled;
    addItem(scaled);
    setMapToCurrent();
    duration = static_cast<float>(durationMs);
    startScale = from;
    endScale = to;
    endAction = action;
    endArgument = argument;
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return;
    // A hidden item skips the start scale; its first run ends the process, and terminate applies
    // the end scale.
    if (world->isShown(scaled))
        world->setScale(scaled, from, true);
    // A fade and a scale together hand the item's own marker on, so that it comes back whichever
    // ends last.
    const auto* running = static_cast<const FadeItem*>(findItemProcess(scaled, FadeItem::type));
    // Reading the property during a fade would return the fade's marker, and restoring that later
    // would leave the item busy. The cast relies on the lookup by FadeItem's type.
    savedBusy = running ? running->getSavedBusy() : world->getProperty(scaled, scaleitem::busyProperty);
    world->setProperty(scaled, scaleitem::busyProperty, 1);
}

void ScaleItem::run()
{
    UsecodeWorld* world = usecodeWorld();
    elapsed += world ? world->frameStep() : 0;
    // A duration of zero counts as complete, so the first run ends it without dividing.
    const float t = duration > 0.0f ? static_cast<float>(elapsed) / duration : 1.0f;
    Item* scaled = item.get();
    if (!world || t >= 1.0f || !scaled || !world->isShown(scaled)) {
        fail();
        return;
    }
    // Slow at both ends: a quarter of the time gives about 0.15 of the way, half the time gives
    // 0.5.
    const float ease = 1.0f - (std::cos(std::numbers::pi_v<float> * t) + 1.0f) * 0.5f;
    // Worked out from the start scale each time, so rounding does not build up over frames.
    world->setScale(scaled, startScale + (endScale - startScale) * ease, true);
    scaleitem::reseatNpc(scaled);
}

void ScaleItem::terminate()
{
    Item* scaled = item.get();
    UsecodeWorld* world = usecodeWorld();
    // Holds a second handle while the member is emptied and the base class ends, because the item
    // is still used below.
    const ItemHandle keep = item;
    item = ItemHandle();
    ItemProcess::terminate();
    if (!scaled || !world)
        return;
    // The item's own marker returns before the end action runs, so that action does not meet the
    // one set here.
    world->setProperty(scaled, scaleitem::busyProperty, savedBusy);
    world->setScale(scaled, endScale, true);
    if (endAction != 0)
        disappearStep(endAction, 0, scaled, endArgument);
}

// The saved marker is part of the record; without it a loaded process could not restore the item's
// earlier state.
int ScaleItem::save(std::FILE* file)
{
    static const std::uint8_t reserved[16] = {};
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, item.save())
        && writeWord(file, elapsed) && writeInt(file, endAction) && writeWord(file, endArgument)
        && writeFloat(file, duration) && writeVector(file, startScale) && writeVector(file, endScale)
        && writeInt(file, savedBusy) && writeBytes(file, reserved, sizeof reserved);
    return written ? 1 : 0;
}

int ScaleItem::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::uint32_t loadedElapsed = 0;
    std::int32_t loadedAction = 0;
    std::uint32_t loadedArgument = 0;
    float loadedDuration = 0.0f;
    Vector3 loadedStart;
    Vector3 loadedEnd;
    std::int32_t loadedBusy = 0;
    std::uint8_t reserved[16];
    if (!readWord(file, version) || version != layerVersion || !readWord(file, row) || !readWord(file, loadedElapsed)
        || !readInt(file, loadedAction) || !readWord(file, loadedArgument) || !readFloat(file, loadedDuration)
        || !readVector(file, loadedStart) || !readVector(file, loadedEnd) || !readInt(file, loadedBusy)
        || !readBytes(file, reserved, sizeof reserved))
        return 0;
    // Rejects scales that are not finite, and checks the row against the table before the handle
    // takes it. Elapsed needs no check: a value past the duration just ends the process on its
    // next run.
    if (!std::isfinite(loadedDuration) || !isFinite(loadedStart) || !isFinite(loadedEnd)
        || row >= ItemHandleTable::getRowCount())
        return 0;
    item.load(row);
    elapsed = loadedElapsed;
    endAction = loadedAction;
    endArgument = loadedArgument;
    duration = loadedDuration;
    startScale = loadedStart;
    endScale = loadedEnd;
    savedBusy = loadedBusy;
    return 1;
}
