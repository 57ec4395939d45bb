/*
 * Moves a block up or down in small timed steps until it reaches a target height or a collision
 * ends or changes the move. setup takes the target from arg and calls run once; after that, run
 * counts frame time and makes one step per interval. After a collision the block may stop, turn
 * back, wait for room or be destroyed. The wait is carried by retryHeight_ and a longer interval_,
 * so run needs no separate state, and saving those fields with the target lets a loaded block go
 * on in the middle of its move.
 */
#include "usecode/StoneBlockProcess.h"

#include "core/SaveFields.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <cstdlib>
#include <vector>

using namespace savefields;

namespace {
constexpr int markerType = 1134;
// The marker is looked for among the first 100 items with the block's tag in this square.
constexpr float markerReach = 128.0f;
// Caps the search, so a marker beyond the first 100 items found is not seen.
constexpr std::size_t markerCandidates = 100;
constexpr int backOff = 8;
} // namespace

// Leaves setup out: load fills in the heights and times, and setup would start the move afresh.
StoneBlockProcess::StoneBlockProcess()
{
    setName("StoneBlockProcess");
    procType = type;
}

StoneBlockProcess::StoneBlockProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("StoneBlockProcess");
    procType = type;
    setup();
}

void StoneBlockProcess::setup()
{
    UsecodeWorld* world = usecodeWorld();
    Item* block = item.get();
    if (!world || !Item::isLive(block)) {
        fail();
        return;
    }
    // Remembered for the collision reaction that sends the block back to where it began.
    startHeight_ = world->position(block).z;
    elapsed_ = 0;
    switch (arg & 3) {
    case 0:
        targetHeight_ = highest;
        break;
    case 1:
        targetHeight_ = 0;
        break;
    case 2: {
        std::vector<Item*> near;
        world->collectWithTag(Vector3::fromPosition(world->position(block)), markerReach, block->tag(), near,
                              markerCandidates);
        const Item* marker = nullptr;
        for (const Item* candidate : near)
            if (!marker && Item::isLive(candidate) && candidate->type() == markerType)
                marker = candidate;
        if (!marker) {
            // Nothing to move toward: the block stays.
            fail();
            return;
        }
        targetHeight_ = world->position(marker).z;
        break;
    }
    default:
        fail();
        return;
    }
    interval_ = stepMs;
    retryHeight_ = -1;
    // elapsed_ is 0 here, so this first call only begins the count and doesn't move the block.
    run();
}

// Moves the block straight up or down with its orientation kept. The result is ignored, since
// backing off goes only as far as it can.
void StoneBlockProcess::slide(Item* block, std::int32_t z)
{
    UsecodeWorld* world = usecodeWorld();
    WorldPoint to = world->position(block);
    to.z = static_cast<std::int16_t>(z);
    world->slideTo(block, to, world->orientation(block), -1.0f, true, nullptr);
}

void StoneBlockProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* block = item.get();
    if (!world || !Item::isLive(block)) {
        fail();
        return;
    }
    if (elapsed_ < interval_) {
        elapsed_ += world->frameStep();
        return;
    }
    // Keeps the surplus so the average speed holds: 130 ms counted against a step of 100 leaves 30
    // for the next.
    elapsed_ -= interval_;
    const WorldPoint here = world->position(block);
    // Tested before the next step is worked out, so d below is never 0.
    if (here.z == targetHeight_) {
        if (arg & 0x8000)
            world->destroyItem(block);
        fail();
        return;
    }
    // While waiting, the block only tests whether it would fit at the height that stopped it. Once
    // it does, normal stepping resumes from the backed-off place, one full interval later.
    if (retryHeight_ >= 0) {
        WorldPoint probe = here;
        probe.z = static_cast<std::int16_t>(retryHeight_);
        if (world->fitsAt(block, probe)) {
            retryHeight_ = -1;
            interval_ = stepMs;
            elapsed_ = 0;
        }
        return;
    }
    const std::int32_t d = targetHeight_ - here.z;
    // The smaller step near the end lets the block land exactly on its target: from 0 to 10 it
    // stops at 4, 8, 9 and 10.
    const std::int32_t size = std::abs(d) < 4 ? 1 : 4;
    const std::int32_t step = d > 0 ? size : -size;
    WorldPoint to = here;
    to.z = static_cast<std::int16_t>(here.z + step);
    WorldPoint reached = here;
    if (world->slideTo(block, to, world->orientation(block), -1.0f, true, &reached))
        return;
    // Read from the world because a blocked slide may have covered part of the step. Backing off
    // goes against the direction of travel: a rising block stopped at 100 goes to 92.
    const std::int32_t actual = world->position(block).z;
    const std::int32_t probe = d > 0 ? actual - backOff : actual + backOff;
    switch (arg & 0xC) {
    case 0:
        slide(block, probe);
        fail();
        break;
    case 4:
        // Only the target changes, so the next interval starts the way back, and bit 15 then
        // applies on arrival at the start height.
        targetHeight_ = startHeight_;
        break;
    case 8:
        slide(block, probe);
        interval_ = retryMs;
        retryHeight_ = to.z;
        break;
    default:
        world->destroyItem(block);
        fail();
        break;
    }
}

int StoneBlockProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, recordVersion) && writeWord(file, elapsed_)
        && writeWord(file, interval_) && writeInt(file, targetHeight_) && writeInt(file, retryHeight_)
        && writeInt(file, startHeight_) && writeReservedWords(file);
    return written ? 1 : 0;
}

// Reads into locals first, so a short record or another version leaves this class's own fields
// unchanged. The order must match save.
int StoneBlockProcess::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::uint32_t elapsed = 0;
    std::uint32_t interval = 0;
    std::int32_t target = 0;
    std::int32_t retry = 0;
    std::int32_t start = 0;
    if (UsecodeProcess::load(file) != 1 || item.isNull() || !readWord(file, version) || version != recordVersion
        || !readWord(file, elapsed) || !readWord(file, interval) || !readInt(file, target) || !readInt(file, retry)
        || !readInt(file, start) || !skipReservedWords(file))
        return 0;
    elapsed_ = elapsed;
    interval_ = interval;
    targetHeight_ = target;
    retryHeight_ = retry;
    startHeight_ = start;
    return 1;
}

void triggerStoneBlock(UsecodeArgs* args)
{
    if (Item::isLive(args->item.get()))
        new StoneBlockProcess(*args);
}
