#pragma once
// The weapon table: which item types are weapons and of which class (1 to 4 hand weapons and
// bows, 5 shields, 6 torches), and per class the equipment slot that holds it in the hand and the
// one it is stowed in.

#include <cstdint>

struct WeaponClassInfo {
    int drawAnimation;
    int sheatheAnimation;
    int handSlot;
    int stowSlot;
};

bool isWeaponType(int type);
// The type's weapon class, -1 for a type that is no weapon.
int getWeaponClass(int type);
// The class row (0 to 6); false for another class.
bool getWeaponClassInfo(int weaponClass, WeaponClassInfo& info);

// The equipment slots' hard-point nodes on a body model ("HARD_7", "HARD_1", "HARD_6", "HARD_5",
// "HARD_3", "BOGUS" for the quiver, "HARD_8"), resolved to registry numbers at start-up; a name
// the registry does not know keeps -1.
void resolveHardPoints();
// The slot's node number, -1 when unresolved or for another slot.
int getHardPointNode(int slot);
