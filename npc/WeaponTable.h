#pragma once
// The weapon tables: one row per weapon item type (class 1 to 3 hand weapons, 4 bows, 5 shields,
// 6 torches; rows 52 to 64 the bloody variants), the classes' draw and sheathe animations and
// slots, the attack animations and the attack table (availability, damage types and strike effect
// per class or weapon type and attack 0..3), the clean and bloody pairs, the bow model variants
// and the equipment slots' hard points.

#include <array>
#include <cstdint>

struct WeaponClassInfo {
    int drawAnimation;
    int sheatheAnimation;
    int handSlot;
    int stowSlot;
};

struct WeaponRecord {
    std::uint16_t itemType = 0;
    std::int32_t weaponClass = 0;
    std::int32_t damageMin = 0; // shields: defence x 10
    std::int32_t damageMax = 0;
    float reach = 0.0f; // world units (ranged weapons: range)
    float speed = 0.0f;
    std::int32_t equipEffect = 0;
};

bool isWeaponType(int type);
bool isShieldType(int type);
// The type's weapon class, -1 for a type that is no weapon.
int getWeaponClass(int type);
// The class row (0 to 6); false for another class.
bool getWeaponClassInfo(int weaponClass, WeaponClassInfo& info);
// Copies the type's row; false when it has none.
bool getWeaponRecord(int type, WeaponRecord& out);
// The animation of attack 0..3 of class 0..6; -1 outside the table.
int getAttackAnimation(int weaponClass, int attack);
bool getBloodyType(int type, int& out);
bool getCleanType(int type, int& out);
// randomInRange(damageMin, damageMax); randomInRange(0, 0) for a type without a row.
int rollWeaponDamage(int type);
// Column 0..4 of a bow type's variant row (0 the bow itself); a bow without a row takes the first
// row; other types (and columns outside 0..4) come back unchanged.
int getBowVariant(int type, int column);
// The attack table by key (a class 0 to 5 or a weapon item type) and attack 0..3; 0 without a row.
int isAttackAvailable(int key, int attack);
std::uint32_t getAttackDamageTypes(int key, int attack);
int getAttackEffect(int key, int attack);
// The weapon type's own row, else its class's; 0 for a type that is no weapon.
std::uint32_t getWeaponDamageTypes(int type, int attack);
int getWeaponAttackEffect(int type, int attack);
// The largest (min + max) / 2 over the rows, type 4777 left out.
int getBestWeaponAverage();

// The 64-byte weapon trail row of the type: type (2 bytes), 2 reserved, the words 0, 6, 0, 6, two
// colours (red, green, blue, alpha as floats 0 to 255), the words 256, the trail bitmap (-2, or
// 5831 for type 4773) and 1. A type without a row gets the first row (type 1042) and false.
using WeaponTrailRow = std::array<std::uint8_t, 64>;
bool getWeaponTrail(int type, WeaponTrailRow& out);

// The equipment slots' hard-point nodes on a body model ("HARD_7", "HARD_1", "HARD_6", "HARD_5",
// "HARD_3", "BOGUS" for the quiver, "HARD_8"), resolved to registry numbers at start-up; a name
// the registry does not know keeps -1.
void resolveHardPoints();
// The slot's node number, -1 when unresolved or for another slot.
int getHardPointNode(int slot);
