/*
 * Puts one item at a stored point on the process's first run and then ends. The constructor takes
 * over the handle, point and flags, and run does the move through the usecode world. Save and load
 * use a flat record without the Process part, so load has to find a pid for the process itself.
 */
#include "usecode/DelayedItemTeleport.h"

#include "core/ProcessTable.h"
#include "core/SaveFields.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

DelayedItemTeleport::DelayedItemTeleport()
{
    setName("DelayedItemTeleport");
    procType = type;
    setRunMask(63);
}

DelayedItemTeleport::DelayedItemTeleport(const ItemHandle& item, const WorldPoint& position, std::uint32_t keepFlags)
    : DelayedItemTeleport()
{
    item_ = item;
    position_ = position;
    keepFlags_ = keepFlags;
}

void DelayedItemTeleport::run()
{
    UsecodeWorld* world = usecodeWorld();
    // An item that is no longer live is left alone. The process ends either way, so a move that
    // could not be made is not tried again.
    if (Item* moved = item_.get(); world && Item::isLive(moved))
        world->place(moved, position_, world->orientation(moved), false);
    fail();
}

int DelayedItemTeleport::save(std::FILE* file)
{
    // The zero short after z fills the position up to 12 bytes; load has to read it too, or
    // keepFlags would be taken from the wrong place.
    const bool written = writeWord(file, recordVersion) && writeWord(file, item_.save()) && writeInt(file, position_.x)
        && writeInt(file, position_.y) && writeShort(file, position_.z) && writeShort(file, 0)
        && writeWord(file, keepFlags_);
    return written && writeReservedWords(file) ? 1 : 0;
}

int DelayedItemTeleport::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int16_t z = 0;
    std::int16_t padding = 0;
    std::uint32_t keep = 0;
    if (!readWord(file, version) || version != recordVersion || !readWord(file, row) || !readInt(file, x)
        || !readInt(file, y) || !readShort(file, z) || !readShort(file, padding) || !readWord(file, keep))
        return 0;
    if (!skipReservedWords(file))
        return 0;
    if (!loadItemRow(item_, row))
        return 0;
    // Taken over only after the whole record was read and the row accepted, so a failed load
    // leaves the position and flags as they were.
    position_ = WorldPoint(x, y, z);
    keepFlags_ = keep;
    // The record keeps no pid: take the highest free slot, away from the low ones the other
    // loaded processes come back to, so that the load can put this one back in the table.
    for (int slot = ProcessTable::SlotCount - 1; slot >= 0; --slot) {
        if (!getProcess(slot)) {
            setPid(slot);
            break;
        }
    }
    return 1;
}
