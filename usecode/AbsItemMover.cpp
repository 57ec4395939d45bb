/*
 * Moves one item along a fixed step from run(), which collects game time and makes at most one
 * step a call. The constructor decodes the flag word into step, count and mode, and run() works
 * from those. The process ends through fail() when the count runs out, when a slide is blocked in
 * mode 0 or when the item is gone; the first two also fire a trigger. save() and load() carry a
 * half-done move, accumulator included.
 */
#include "usecode/AbsItemMover.h"

#include "core/SaveFields.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

using namespace savefields;

namespace absitemmover {

constexpr int usecodeRunMask = 63;
constexpr std::uint32_t slideBlocked = 0x00;
constexpr std::uint32_t moveFree = 0x40;
constexpr std::uint32_t slideWait = 0x80;
constexpr float defaultSpeed = -1.0f;

int direction(std::uint32_t bits, std::uint32_t plus, std::uint32_t minus)
{
    // Compares the pair of bits as a whole, so both set give 0 just as none do.
    return bits == plus ? 1 : bits == minus ? -1 : 0;
}

void report(Item* item, int which)
{
    if (triggerSystem)
        triggerSystem->triggerItem(item, which, 0);
}

} // namespace absitemmover

AbsItemMover::AbsItemMover()
{
    setName("AbsItemMover");
    procType = type;
    setRunMask(absitemmover::usecodeRunMask);
}

AbsItemMover::AbsItemMover(std::uint32_t flags, Item* moved, bool fast) : AbsItemMover()
{
    flagWord = flags & 0xFFFF;
    item = moved;
    addItem(moved);
    setMapToCurrent();
    int size = 4;
    count = 4 * static_cast<std::int32_t>(flagWord >> 9);
    const bool faster = flagWord & 0x100;
    const int shift = fast ? (faster ? 3 : 2) : (faster ? 1 : 0);
    // One shift serves both, so distance is kept while steps grow: flags 0x0501 give N 2 and shift
    // 1, hence size 8, count 4 and an x step of 8. With fast the shift is 3, giving size 32 and
    // count 1.
    size <<= shift;
    count >>= shift;
    step.x = size * absitemmover::direction(flagWord & 0x3, 0x1, 0x2);
    step.y = size * absitemmover::direction(flagWord & 0xC, 0x4, 0x8);
    step.z = static_cast<std::int16_t>(size * absitemmover::direction(flagWord & 0x30, 0x10, 0x20));
    mode = flagWord & 0xC0;
    firstRun = true;
}

void AbsItemMover::run()
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || world->gameMode() != 1)
        return;
    // The first run in game mode 1 passes without collecting time.
    if (firstRun) {
        firstRun = false;
        return;
    }
    Item* moved = item.get();
    if (!moved) {
        fail();
        return;
    }
    accumulator += world->frameStep();
    if (accumulator < stepMs)
        return;
    // The remainder is carried over: two frames of 60 ms make a step and leave 20. A 250 ms frame
    // makes one step now and leaves 150, enough for another on the next run.
    accumulator -= stepMs;
    const WorldPoint from = world->position(moved);
    const WorldPoint candidate(from.x + step.x, from.y + step.y, static_cast<std::int16_t>(from.z + step.z));
    // Tested anew at each step, so a change of the solid flag takes effect midway. Mode 0xC0 on a
    // solid item matches neither branch below: nothing moves, but the count still runs down.
    const std::uint32_t used = (moved->flags() & Item::flagSolid) ? mode : absitemmover::moveFree;
    if (used == absitemmover::moveFree) {
        world->place(moved, candidate, world->orientation(moved), false);
    } else if (used == absitemmover::slideBlocked || used == absitemmover::slideWait) {
        if (!world->slideTo(moved, candidate, world->orientation(moved), absitemmover::defaultSpeed, true, nullptr)) {
            // Leaves before the countdown, so a blocked step is tried again later and not lost.
            if (used == absitemmover::slideWait)
                return;
            absitemmover::report(moved, 3);
            fail();
            return;
        }
    }
    // Tested after the step, so a count of 1 still moves once and a count of 4 moves three times.
    if (--count <= 1) {
        absitemmover::report(moved, 2);
        fail();
    }
}

// The fields must keep the order and widths that load() reads.
int AbsItemMover::save(std::FILE* file)
{
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, flagWord)
        && writeWord(file, item.save()) && writeWord(file, unused) && writeWord(file, accumulator)
        && writePoint(file, step) && writeInt(file, count) && writeWord(file, mode) && writeWord(file, firstRun ? 1 : 0)
        && writeZeros(file, 4);
    return written ? 1 : 0;
}

int AbsItemMover::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t flags = 0;
    std::uint32_t row = 0;
    std::uint32_t loadedUnused = 0;
    std::uint32_t loadedAccumulator = 0;
    WorldPoint loadedStep;
    std::int32_t loadedCount = 0;
    std::uint32_t loadedMode = 0;
    std::uint32_t first = 0;
    // Everything is read into locals first, so a short or mismatched record leaves this layer's
    // members as they were. The row is checked against the table size before item.load() takes it.
    if (!readWord(file, version) || version != layerVersion || !readWord(file, flags) || !readWord(file, row)
        || !readWord(file, loadedUnused) || !readWord(file, loadedAccumulator) || !readPoint(file, loadedStep)
        || !readInt(file, loadedCount) || !readWord(file, loadedMode) || !readWord(file, first) || !skipWords(file, 4)
        || row >= ItemHandleTable::getRowCount())
        return 0;
    flagWord = flags;
    item.load(row);
    unused = loadedUnused;
    accumulator = loadedAccumulator;
    step = loadedStep;
    count = loadedCount;
    mode = loadedMode;
    firstRun = first != 0;
    return 1;
}
