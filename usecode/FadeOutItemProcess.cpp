/*
 * Runs two timed effects on one item, a fade through its translucency property and a sinking by
 * single units, each with its own accumulator so that uneven frame times still give the right
 * number of steps. The start delay holds back both, and the sink delay begins to count only after
 * it. Either effect can finish the process through end(), after which the callers return without
 * touching the item again.
 */
#include "usecode/FadeOutItemProcess.h"

#include "core/SaveFields.h"
#include "usecode/DelayCountdown.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <algorithm>

using namespace savefields;

namespace {

constexpr int usecodeRunMask = 63;
constexpr int translucencyProperty = 32;
constexpr std::uint32_t translucentFlag = 0x1000;
constexpr int lowestHeight = -100;

} // namespace

FadeOutItemProcess::FadeOutItemProcess()
{
    setName("FadeOutItemProcess");
    procType = type;
    setRunMask(usecodeRunMask);
}

FadeOutItemProcess::FadeOutItemProcess(std::int32_t opts, std::uint32_t startDelayMs, Item* faded,
                                       std::uint32_t fadeIntervalMs, std::uint32_t sinkDelayMs,
                                       std::uint32_t sinkIntervalMs)
    : FadeOutItemProcess()
{
    item = faded;
    setMapToCurrent();
    // Any negative value selects destroy plus non-solid, but not the faster fade.
    options = opts < 0 ? optionDestroy | optionNonSolid : static_cast<std::uint32_t>(opts);
    startDelay = startDelayMs;
    fadeInterval = fadeIntervalMs;
    sinkDelay = sinkDelayMs;
    sinkInterval = sinkIntervalMs;
}

// Clears the handle before the item is destroyed, so the process no longer refers to it by then.
// Without the destroy option the item stays as faded and sunk as it is.
void FadeOutItemProcess::end()
{
    Item* faded = item.get();
    item = ItemHandle();
    if ((options & optionDestroy) && faded)
        if (UsecodeWorld* world = usecodeWorld())
            world->destroyItem(faded);
    fail();
}

bool FadeOutItemProcess::sinkOnce(Item* sunk)
{
    UsecodeWorld& world = *usecodeWorld();
    if (options & optionNonSolid)
        sunk->setFlags(sunk->flags() & ~Item::flagSolid);
    // The option bit is cleared on first use, so later blocked steps don't shorten the interval
    // again. An interval of 50 becomes 16; the lower bound of 1 keeps a 2 from becoming 0, which
    // would switch the fade off.
    if (!world.lowerByOne(sunk) && (options & optionFasterWhenStuck)) {
        options &= ~optionFasterWhenStuck;
        fadeInterval = std::max<std::uint32_t>(fadeInterval / 3, 1);
    }
    if (world.position(sunk).z < lowestHeight) {
        end();
        return false;
    }
    return true;
}

void FadeOutItemProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* faded = item.get();
    // An item that is no longer shown also goes through end(), so with the destroy option it is
    // destroyed here too, even before the start delay is over.
    if (!world || !faded || !world->isShown(faded)) {
        end();
        return;
    }
    const std::uint32_t step = world->frameStep();
    if (countDownDelay(startDelay, step))
        return;
    if (fadeInterval == 0 && sinkInterval == 0) {
        end();
        return;
    }
    if (fadeInterval > 0) {
        fadeAccumulator += step;
        // The comparison is strict: at an interval of 20, a total of 20 gives no step, while 45
        // gives two and keeps 5. A long frame therefore catches up level by level.
        while (fadeAccumulator > fadeInterval) {
            fadeAccumulator -= fadeInterval;
            faded->setFlags(faded->flags() | translucentFlag);
            const std::int32_t level = world->getProperty(faded, translucencyProperty) + 1;
            world->setProperty(faded, translucencyProperty, level);
            // The level is written before this test, so the last value stored is 256. Returning
            // here also skips the sinking for this run.
            if (level > 255) {
                end();
                return;
            }
        }
    }
    if (countDownDelay(sinkDelay, step) || sinkInterval == 0)
        return;
    sinkAccumulator += step;
    while (sinkAccumulator > sinkInterval) {
        sinkAccumulator -= sinkInterval;
        if (!sinkOnce(faded))
            return;
    }
}

int FadeOutItemProcess::save(std::FILE* file)
{
    // The sink interval is written before the sink delay, the reverse of the constructor's order;
    // load() depends on this sequence.
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, item.save())
        && writeWord(file, startDelay) && writeWord(file, fadeInterval) && writeWord(file, sinkInterval)
        && writeWord(file, sinkDelay) && writeWord(file, options) && writeWord(file, fadeAccumulator)
        && writeWord(file, sinkAccumulator) && writeZeros(file, 4);
    return written ? 1 : 0;
}

int FadeOutItemProcess::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::uint32_t fields[7] = {};
    if (!readWord(file, version) || version != layerVersion || !readWord(file, row))
        return 0;
    for (std::uint32_t& field : fields)
        if (!readWord(file, field))
            return 0;
    // The row is checked against the table before the handle takes it, and no field of this class
    // changes until the whole layer has been read.
    if (!skipWords(file, 4) || row >= ItemHandleTable::getRowCount())
        return 0;
    item.load(row);
    startDelay = fields[0];
    fadeInterval = fields[1];
    sinkInterval = fields[2];
    sinkDelay = fields[3];
    options = fields[4];
    fadeAccumulator = fields[5];
    sinkAccumulator = fields[6];
    return 1;
}
