#pragma once
// The avatar's combatant as the drag and the heads-up bar need it: whether it may change weapons
// now, taking a weapon into its hand slot, and an action left pending until a deferred change
// ends. For now no attack or draw is ever under way, so changes happen at once.

#include <array>
#include <cstdint>

#include "world/ItemHandle.h"

class NPCRecord;

class AvatarCombatant {
public:
    explicit AvatarCombatant(NPCRecord& record) : record_(record) {}

    bool canChangeWeapon() const { return true; }
    // Equips the weapon into its class's hand slot; what that slot held comes back in displaced.
    // False for an item that is no weapon.
    bool equipWeapon(ItemHandle& weapon, std::array<ItemHandle, 3>& displaced, bool& deferred);
    void setPendingAction(int callback, int element);
    void refreshEquipment() {}

    int pendingAction = -1;
    int pendingElement = -1;

private:
    NPCRecord& record_;
};
