/*
 * Holds an item back until its stored position has room, then hands it to appearStep. Both ways
 * out of run() empty the item handle before calling fail(), so the process ends without an item.
 * save() and load() handle the same fields in the same order and must be changed together, along
 * with layerVersion.
 */
#include "usecode/WaitToCreate.h"

#include "core/SaveFields.h"
#include "usecode/AppearDisappear.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

using namespace savefields;

namespace waittocreate {

constexpr int usecodeRunMask = 63;

} // namespace waittocreate

WaitToCreate::WaitToCreate()
{
    setName("WaitToCreate");
    procType = type;
    setRunMask(waittocreate::usecodeRunMask);
}

WaitToCreate::WaitToCreate(Item* waiting, int appearAction, const WorldPoint& at, std::uint32_t appearArgument)
    : WaitToCreate()
{
    item = waiting;
    addItem(waiting);
    setMapToCurrent();
    action = static_cast<std::uint32_t>(appearAction);
    position = at;
    argument = appearArgument;
}

void WaitToCreate::run()
{
    // The count starts at 16 and is lowered before the test, so the first check also comes on the
    // 16th run. A loaded count of 1 or less checks at once.
    if (--countdown > 0)
        return;
    countdown = checkFrames;
    UsecodeWorld* world = usecodeWorld();
    Item* waiting = item.get();
    if (!world || !waiting || !world->isLoadedCell(position.x, position.y)) {
        item = ItemHandle();
        fail();
        return;
    }
    if (!hasRoomToAppear(waiting, position, world->orientation(waiting)))
        return;
    // The local handle still refers to the item while the member is empty during appearStep.
    const ItemHandle keep = item;
    item = ItemHandle();
    appearStep(static_cast<int>(action), static_cast<int>(argument), waiting);
    fail();
}

int WaitToCreate::save(std::FILE* file)
{
    static const std::uint8_t reserved[16] = {};
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, item.save())
        && writeWord(file, action) && writePoint(file, position) && writeInt(file, countdown)
        && writeWord(file, argument) && writeBytes(file, reserved, sizeof reserved);
    return written ? 1 : 0;
}

int WaitToCreate::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::uint32_t loadedAction = 0;
    WorldPoint loadedPosition;
    std::int32_t loadedCountdown = 0;
    std::uint32_t loadedArgument = 0;
    std::uint8_t reserved[16];
    // Everything is read into locals first, so a failed read leaves this layer's members as they
    // were. The row is checked against the handle table before item.load uses it.
    if (!readWord(file, version) || version != layerVersion || !readWord(file, row) || !readWord(file, loadedAction)
        || !readPoint(file, loadedPosition) || !readInt(file, loadedCountdown) || !readWord(file, loadedArgument)
        || !readBytes(file, reserved, sizeof reserved) || row >= ItemHandleTable::getRowCount())
        return 0;
    item.load(row);
    action = loadedAction;
    position = loadedPosition;
    countdown = loadedCountdown;
    argument = loadedArgument;
    return 1;
}
