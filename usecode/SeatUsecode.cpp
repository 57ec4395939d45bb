#include "usecode/SeatUsecode.h"

#include "npc/AvatarControl.h"
#include "usecode/TriggerSystem.h"
#include "world/Item.h"

namespace {

constexpr std::uint32_t InUseFlag = 0x4000;

// The free seat of the event, triggered with 0; null when it is in use or gone.
Item* freeSeat(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!Item::isLive(item) || (item->flags() & InUseFlag) || !avatarControl)
        return nullptr;
    if (triggerSystem)
        triggerSystem->triggerItem(item, 0, 0);
    return item;
}

} // namespace

void useChair(UsecodeArgs* args)
{
    if (Item* chair = freeSeat(args))
        avatarControl->takeSeat(chair);
}

void useBed(UsecodeArgs* args)
{
    if (Item* bed = freeSeat(args))
        avatarControl->goToBed(bed);
}
