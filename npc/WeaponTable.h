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
