/*
 * Holds an item at translucency level 255 until its sound ends, it is no longer shown or a time
 * limit passes, and then hands it to disappearStep(). The constructor saves the item's former
 * translucency, and restore() puts it back on either way out: from run() when the wait is over, or
 * from terminate() when the process is ended early. The item handle decides which of them does it,
 * as run() clears it first.
 */
#include "usecode/DelayConcealDestroy.h"

#include "core/SaveFields.h"
#include "usecode/AppearDisappear.h"
#include "usecode/ItemTranslucency.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

using namespace savefields;

namespace delayconcealdestroy {

constexpr int usecodeRunMask = 63;
constexpr int translucencyProperty = 32;
constexpr std::uint32_t translucentFlag = 0x1000;

} // namespace delayconcealdestroy

DelayConcealDestroy::DelayConcealDestroy()
{
    setName("DelayConcealDestroy");
    procType = type;
    setRunMask(delayconcealdestroy::usecodeRunMask);
}

DelayConcealDestroy::DelayConcealDestroy(Item* concealed, int vanishAction, std::uint32_t longestDelayMs)
    : DelayConcealDestroy()
{
    item = concealed;
    addItem(concealed);
    setMapToCurrent();
    action = static_cast<std::uint32_t>(vanishAction);
    longestDelay = longestDelayMs;
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return;
    // The level and flag must be read before 255 is written, or restore() would bring back the
    // changed state.
    savedLevel = world->getProperty(concealed, delayconcealdestroy::translucencyProperty);
    savedTranslucent = (concealed->flags() & delayconcealdestroy::translucentFlag) != 0;
    writeTranslucency(*world, concealed, 255);
}

void DelayConcealDestroy::restore(Item* concealed)
{
    if (UsecodeWorld* world = usecodeWorld())
        restoreTranslucency(*world, concealed, savedLevel, savedTranslucent);
}

void DelayConcealDestroy::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* concealed = item.get();
    if (!world || !concealed) {
        fail();
        return;
    }
    elapsed += world->frameStep();
    // All three conditions must hold to go on waiting. With a limit of 3000 and frames of 33, a
    // sound that keeps playing is cut off on the 91st frame, at 3003.
    if (world->isShown(concealed) && elapsed < longestDelay && world->isItemSoundPlaying(concealed))
        return;
    // The former translucency goes back before disappearStep(), so that call starts from the
    // item's own look.
    restore(concealed);
    const ItemHandle keep = item;
    // Clearing the handle keeps terminate() from restoring the item again after disappearStep()
    // has dealt with it.
    item = ItemHandle();
    disappearStep(static_cast<int>(action), 0, concealed, 0);
    fail();
}

void DelayConcealDestroy::terminate()
{
    if (Item* concealed = item.get())
        restore(concealed);
    ItemProcess::terminate();
}

// The elapsed time and the saved translucency are written too, so a loaded process waits out just
// the rest of its delay and can still restore the item.
int DelayConcealDestroy::save(std::FILE* file)
{
    static const std::uint8_t reserved[16] = {};
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, item.save())
        && writeWord(file, action) && writeWord(file, elapsed) && writeWord(file, longestDelay)
        && writeWord(file, savedTranslucent ? 1 : 0) && writeInt(file, savedLevel)
        && writeBytes(file, reserved, sizeof reserved);
    return written ? 1 : 0;
}

int DelayConcealDestroy::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::uint32_t loadedAction = 0;
    std::uint32_t loadedElapsed = 0;
    std::uint32_t loadedDelay = 0;
    std::uint32_t translucent = 0;
    std::int32_t level = 0;
    std::uint8_t reserved[16];
    // The handle row is checked against the table size before item.load() uses it, and the members
    // are assigned after all checks have passed.
    if (!readWord(file, version) || version != layerVersion || !readWord(file, row) || !readWord(file, loadedAction)
        || !readWord(file, loadedElapsed) || !readWord(file, loadedDelay) || !readWord(file, translucent)
        || !readInt(file, level) || !readBytes(file, reserved, sizeof reserved)
        || row >= ItemHandleTable::getRowCount())
        return 0;
    item.load(row);
    action = loadedAction;
    elapsed = loadedElapsed;
    longestDelay = loadedDelay;
    savedTranslucent = translucent != 0;
    savedLevel = level;
    return 1;
}
