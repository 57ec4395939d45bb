/*
 * Moves an item's translucency from a start to a target level along a smooth curve, then puts its
 * own state back and may run a disappear step. The constructor saves the item's level, flag and
 * busy marker before changing them; run computes the level from the elapsed time, and terminate
 * restores what was saved. Reaching the end, losing the item or the item no longer being shown all
 * end the process through fail. A scale running on the same item shares the busy marker with the
 * fade.
 */
#include "usecode/FadeItem.h"

#include "core/SaveFields.h"
#include "motion/movement/QOMovementCon.h"
#include "usecode/AppearDisappear.h"
#include "usecode/ItemTranslucency.h"
#include "usecode/ScaleItem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProcessLookup.h"
#include "world/Type.h"

#include <cmath>
#include <numbers>

using namespace savefields;

namespace fadeitem {

constexpr int usecodeRunMask = 63;
constexpr int translucencyProperty = 32;
constexpr int busyProperty = 88;
constexpr std::uint32_t translucentFlag = 0x1000;

// An NPC's shadow follows its translucency level (0 opaque to 255 invisible).
void shadeNpc(Item* item, int level)
{
    // Only types below npcTypeCount are NPCs; an NPC without a movement controller is left as it
    // is.
    if (item->type() >= Type::npcTypeCount)
        return;
    if (QOMovementCon* con = QOMovementCon::controllerOf(ItemHandle(item)))
        con->setShadowStrength(level);
}

} // namespace fadeitem

FadeItem::FadeItem()
{
    setName("FadeItem");
    procType = type;
    setRunMask(fadeitem::usecodeRunMask);
}

FadeItem::FadeItem(Item* faded, std::uint32_t durationMs, int start, int target, int action, std::uint32_t argument)
    : FadeItem()
{
    item = faded;
    addItem(faded);
    setMapToCurrent();
    duration = static_cast<float>(durationMs);
    startLevel = start;
    targetLevel = target;
    endAction = action;
    endArgument = argument;
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return;
    // Level and flag have to be read before writeTranslucency sets the start level, or terminate
    // would restore the fade's own values.
    savedLevel = world->getProperty(faded, fadeitem::translucencyProperty);
    savedTranslucent = (faded->flags() & fadeitem::translucentFlag) != 0;
    // A fade and a scale together hand the item's own marker on, so that it comes back whichever
    // ends last.
    const auto* running = static_cast<const ScaleItem*>(findItemProcess(faded, ScaleItem::type));
    savedBusy = running ? running->getSavedBusy() : world->getProperty(faded, fadeitem::busyProperty);
    // An item that is not shown keeps its level; the first run then finds it not shown and ends
    // the fade.
    if (world->isShown(faded))
        writeTranslucency(*world, faded, start);
    world->setProperty(faded, fadeitem::busyProperty, 1);
}

void FadeItem::run()
{
    UsecodeWorld* world = usecodeWorld();
    elapsed += world ? world->frameStep() : 0;
    // A duration of 0 counts as finished at once, which also avoids dividing by zero.
    const float t = duration > 0.0f ? static_cast<float>(elapsed) / duration : 1.0f;
    Item* faded = item.get();
    if (!world || t >= 1.0f || !faded || !world->isShown(faded)) {
        fail();
        return;
    }
    // Half a cosine wave makes the change slow at both ends. From 0 to 255, a quarter of the time
    // gives an ease of about 0.146 and level 37, and half the time gives 0.5 and level 127. The
    // cast drops the fraction, so levels lean toward the start.
    const float ease = 1.0f - (std::cos(std::numbers::pi_v<float> * t) + 1.0f) * 0.5f;
    const int level = startLevel + static_cast<int>(ease * static_cast<float>(targetLevel - startLevel));
    writeTranslucency(*world, faded, level);
    fadeitem::shadeNpc(faded, level);
}

// Restores the item and only then runs the end action. The target level is never held: whatever
// should remain after the fade has to come from that action.
void FadeItem::terminate()
{
    Item* faded = item.get();
    UsecodeWorld* world = usecodeWorld();
    const ItemHandle keep = item;
    // The pointer was fetched above because the handle is emptied here, before the base class ends
    // the process. A repeated call then finds no item, so the restoring and the action happen
    // once.
    item = ItemHandle();
    ItemProcess::terminate();
    if (!faded || !world)
        return;
    world->setProperty(faded, fadeitem::busyProperty, savedBusy);
    restoreTranslucency(*world, faded, savedLevel, savedTranslucent);
    fadeitem::shadeNpc(faded, savedLevel);
    // Last, so that the step meets an item that already has its own level, flag and marker back;
    // action 0 means there is none.
    if (endAction != 0)
        disappearStep(endAction, 0, faded, endArgument);
}

int FadeItem::save(std::FILE* file)
{
    static const std::uint8_t reserved[16] = {};
    // The order here is the record's layout and must match load field for field. The handle is
    // stored as a table row, and elapsed is kept so that a loaded fade goes on from the same point
    // of the curve.
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, item.save())
        && writeWord(file, elapsed) && writeInt(file, endAction) && writeWord(file, endArgument)
        && writeFloat(file, duration) && writeInt(file, startLevel) && writeInt(file, targetLevel)
        && writeInt(file, savedLevel) && writeWord(file, savedTranslucent ? 1 : 0) && writeInt(file, savedBusy)
        && writeBytes(file, reserved, sizeof reserved);
    return written ? 1 : 0;
}

int FadeItem::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::uint32_t translucent = 0;
    std::uint8_t reserved[16];
    // Gathers the values first, so that a short or refused record leaves this layer's members
    // unchanged.
    struct {
        std::uint32_t elapsed = 0;
        std::int32_t endAction = 0;
        std::uint32_t endArgument = 0;
        float duration = 0.0f;
        std::int32_t startLevel = 0;
        std::int32_t targetLevel = 0;
        std::int32_t savedLevel = 0;
        std::int32_t savedBusy = 0;
    } loaded;
    if (!readWord(file, version) || version != layerVersion || !readWord(file, row) || !readWord(file, loaded.elapsed)
        || !readInt(file, loaded.endAction) || !readWord(file, loaded.endArgument) || !readFloat(file, loaded.duration)
        || !readInt(file, loaded.startLevel) || !readInt(file, loaded.targetLevel) || !readInt(file, loaded.savedLevel)
        || !readWord(file, translucent) || !readInt(file, loaded.savedBusy)
        || !readBytes(file, reserved, sizeof reserved))
        return 0;
    // An infinite duration would hold t at 0 and the fade would never finish by time, so only
    // finite ones are accepted. The row must exist in the handle table before it is loaded.
    if (!std::isfinite(loaded.duration) || row >= ItemHandleTable::getRowCount())
        return 0;
    item.load(row);
    elapsed = loaded.elapsed;
    endAction = loaded.endAction;
    endArgument = loaded.endArgument;
    duration = loaded.duration;
    startLevel = loaded.startLevel;
    targetLevel = loaded.targetLevel;
    savedLevel = loaded.savedLevel;
    savedTranslucent = translucent != 0;
    savedBusy = loaded.savedBusy;
    return 1;
}
