#include "npc/AvatarCombatant.h"

#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "world/Item.h"

namespace {

constexpr int ShieldClass = 5;
constexpr int ShieldSlot = 6;

// Classes 2 (two-handed), 3 (staves) and 4 (bows) take both hands.
bool twoHanded(int weaponClass)
{
    return weaponClass >= 2 && weaponClass <= 4;
}

} // namespace

bool AvatarCombatant::equipWeapon(ItemHandle& weapon, std::array<ItemHandle, 3>& displaced, bool& deferred)
{
    deferred = false;
    Item* item = weapon.get();
    const int weaponClass = Item::isLive(item) ? getWeaponClass(item->type()) : -1;
    WeaponClassInfo info{};
    if (!getWeaponClassInfo(weaponClass, info) || info.handSlot < 0)
        return false;
    int out = 0;
    auto displace = [&](int slot) {
        if (Item* held = record_.unequipSlot(slot); held && out < 3)
            displaced[out++] = held;
    };
    displace(info.handSlot);
    if (twoHanded(weaponClass))
        displace(ShieldSlot);
    if (weaponClass == ShieldClass)
        for (int slot = 0; slot < NPCRecord::equipmentSlots; ++slot)
            if (Item* held = record_.getEquipped(slot); held && twoHanded(getWeaponClass(held->type())))
                displace(slot);
    record_.equipItem(info.handSlot, item);
    return true;
}

void AvatarCombatant::setPendingAction(int callback, int element)
{
    pendingAction = callback;
    pendingElement = element;
}
