/*
 * Fades an item in by lowering its translucency property one level at a time. The constructor
 * remembers the item's own flag and level and makes it invisible; run waits out the delay, then
 * turns elapsed time into level steps and restores the remembered state at the end. The current
 * level lives on the item, not in the process, so the saved record holds only the timing and the
 * remembered state.
 */
#include "usecode/FadeInItemProcess.h"

#include "core/SaveFields.h"
#include "usecode/ItemTranslucency.h"
#include "usecode/DelayCountdown.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

using namespace savefields;

namespace fadeinitemprocess {

constexpr int usecodeRunMask = 63;
constexpr int translucencyProperty = 32;
constexpr std::uint32_t translucentFlag = 0x1000;

} // namespace fadeinitemprocess

FadeInItemProcess::FadeInItemProcess()
{
    setName("FadeInItemProcess");
    procType = type;
    setRunMask(fadeinitemprocess::usecodeRunMask);
}

FadeInItemProcess::FadeInItemProcess(std::uint32_t delayMs, std::uint32_t intervalMs, Item* shown)
    : FadeInItemProcess()
{
    item = shown;
    setMapToCurrent();
    delay = delayMs;
    interval = intervalMs;
    UsecodeWorld* world = usecodeWorld();
    if (!world || !shown)
        return;
    // The old flag and level must be read before the two writes below replace them. The level
    // counts only if the flag was set; otherwise 0 is remembered.
    hadTranslucency = (shown->flags() & fadeinitemprocess::translucentFlag) != 0;
    savedLevel = hadTranslucency ? world->getProperty(shown, fadeinitemprocess::translucencyProperty) : 0;
    shown->setFlags(shown->flags() | fadeinitemprocess::translucentFlag);
    world->setProperty(shown, fadeinitemprocess::translucencyProperty, 255);
}

void FadeInItemProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* shown = item.get();
    if (!world || !shown || !world->isShown(shown)) {
        fail();
        return;
    }
    const std::uint32_t step = world->frameStep();
    // The frame that uses up the delay still counts as waiting, and its surplus is dropped: a
    // delay of 30 with steps of 20 goes to 10, then 0, and the fade starts on the third run.
    if (countDownDelay(delay, step))
        return;
    // With an interval of 0 the loop below would subtract nothing and rush through all levels in
    // one frame; ending here leaves the item at 255.
    if (interval == 0) {
        fail();
        return;
    }
    accumulator += step;
    // One frame may drop several levels and the rest is carried over: with an interval of 10, a
    // step of 25 leaves 15, then 5, so two levels. An accumulator exactly equal to the interval
    // waits for the next frame.
    while (accumulator > interval) {
        accumulator -= interval;
        const std::int32_t level = world->getProperty(shown, fadeinitemprocess::translucencyProperty) - 1;
        world->setProperty(shown, fadeinitemprocess::translucencyProperty, level);
        if (level <= 0) {
            restoreTranslucency(*world, shown, hadTranslucency ? savedLevel : 0, hadTranslucency);
            fail();
            return;
        }
    }
}

int FadeInItemProcess::save(std::FILE* file)
{
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, item.save())
        && writeWord(file, delay) && writeWord(file, interval) && writeWord(file, accumulator)
        && writeInt(file, savedLevel) && writeWord(file, hadTranslucency ? 1 : 0) && writeZeros(file, 4);
    return written ? 1 : 0;
}

int FadeInItemProcess::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::uint32_t loadedDelay = 0;
    std::uint32_t loadedInterval = 0;
    std::uint32_t loadedAccumulator = 0;
    std::int32_t loadedLevel = 0;
    std::uint32_t had = 0;
    // The fields must be read in the order save writes them. The row is checked against the handle
    // table before it is loaded, and the members of this layer change only after each check has
    // passed.
    if (!readWord(file, version) || version != layerVersion || !readWord(file, row) || !readWord(file, loadedDelay)
        || !readWord(file, loadedInterval) || !readWord(file, loadedAccumulator) || !readInt(file, loadedLevel)
        || !readWord(file, had) || !skipWords(file, 4) || row >= ItemHandleTable::getRowCount())
        return 0;
    item.load(row);
    delay = loadedDelay;
    interval = loadedInterval;
    accumulator = loadedAccumulator;
    savedLevel = loadedLevel;
    hadTranslucency = had != 0;
    return 1;
}
