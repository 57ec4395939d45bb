/*
 * Waits out a delay in frame steps, then tries to raise its item by one unit: success launches the
 * item and ends the process, failure draws a new delay. Each run first requires the item to be
 * live, shown and solid, and ends the process otherwise.
 */
#include "usecode/WaitToHurl.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

WaitToHurl::WaitToHurl()
{
    setName("WaitToHurl");
    procType = type;
    setRunMask(63);
}

WaitToHurl::WaitToHurl(Item* item, std::int32_t delayMs) : WaitToHurl()
{
    item_ = item;
    delay_ = delayMs;
}

void WaitToHurl::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* item = item_.get();
    if (!world || !Item::isLive(item) || !world->isShown(item) || !(item->flags() & Item::flagSolid)) {
        fail();
        return;
    }
    const auto step = static_cast<std::int32_t>(world->frameStep());
    // A delay equal to the step still waits: 40 with a step of 40 leaves 0, and the lift comes on
    // the next run with a step above 0.
    if (delay_ >= step) {
        delay_ -= step;
        return;
    }
    WorldPoint lifted = world->position(item);
    lifted.z = static_cast<std::int16_t>(lifted.z + 1);
    if (world->place(item, lifted, world->orientation(item), true)) {
        // Draws of 0, 1 and 2 give -35, 0 or 35 here and -30, 0 or 30 for y, so the sideways push
        // can also be nothing.
        const float x = static_cast<float>(35 * randomBelow(3) - 35);
        const float y = static_cast<float>(30 * randomBelow(3) - 30);
        world->launch(item, Vector3(x, y, -200.0f));
        fail();
        return;
    }
    delay_ = 1000 + randomBelow(1000);
}

int WaitToHurl::save(std::FILE* file)
{
    static const std::uint8_t reserved[16] = {};
    // The record under this layer is that of Process, not ItemProcess, and its success value is 10
    // instead of 1. load() must make the same choice or the fields shift.
    const bool written = Process::save(file) == 10 && writeWord(file, layerVersion) && writeWord(file, item_.save())
        && writeInt(file, delay_) && writeBytes(file, reserved, sizeof reserved);
    return written ? 1 : 0;
}

int WaitToHurl::load(std::FILE* file)
{
    if (Process::load(file) != 10)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::int32_t delay = 0;
    std::uint8_t reserved[16];
    if (!readWord(file, version) || version != layerVersion || !readWord(file, row) || !readInt(file, delay)
        || !readBytes(file, reserved, sizeof reserved))
        return 0;
    item_.load(row);
    delay_ = delay;
    return 1;
}
