#include "npc/AvatarCombatant.h"

#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "world/Item.h"

bool AvatarCombatant::equipWeapon(ItemHandle& weapon, std::array<ItemHandle, 3>& displaced, bool& deferred)
{
    deferred = false;
    Item* item = weapon.get();
    const int weaponClass = Item::isLive(item) ? getWeaponClass(item->type()) : -1;
    WeaponClassInfo info{};
    if (!getWeaponClassInfo(weaponClass, info) || info.handSlot < 0)
        return false;
    if (Item* held = record_.unequipSlot(info.handSlot))
        displaced[0] = held;
    record_.equipItem(info.handSlot, item);
    return true;
}

void AvatarCombatant::setPendingAction(int callback, int element)
{
    pendingAction = callback;
    pendingElement = element;
}
