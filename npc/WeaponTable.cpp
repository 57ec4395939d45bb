/*
 * Answers questions about weapons from constant tables, searched from the top with the first match
 * winning. An item type leads to its weapon row, and the row's class then leads to the class info,
 * the attack animations and the default attack rows; some weapons have attack rows of their own
 * that take precedence. Failed lookups give false, null, -1 or 0, except that getBowVariant hands
 * the type back. The only state that changes is the list of hard point nodes, which
 * resolveHardPoints must fill before getHardPointNode can give anything but -1.
 */
#include "npc/WeaponTable.h"

#include <algorithm>
#include <iterator>

#include "core/Random.h"
#include "core/RegistryManager.h"

namespace weapontable {

// One weapon's numbers in the order the table lists them; getWeaponRecord copies them field by
// field, so a field added here has to be added there too.
struct Row {
    std::uint16_t type;
    std::int8_t weaponClass;
    std::int16_t damageMin;
    std::int16_t damageMax;
    float reach;
    float speed;
    std::int8_t equipEffect;
};

// Rows by class: 1 (0-13), 2 (14-20), 3 (21-30), bows (31-36), shields (37-46), torches (47-51),
// then the bloody variants of classes 1 to 3.
constexpr Row Weapons[] = {
    {1042, 1, 35, 45, 30, 20, 0},   {5388, 1, 40, 60, 30, 20, 0},  {2657, 1, 23, 27, 28, 17, 0},
    {2673, 1, 1, 5, 13, 8, 0},      {4789, 1, 15, 25, 22, 15, 0},  {4777, 1, 500, 500, 32, 25, 0},
    {4792, 1, 1, 1, 15, 12, 0},     {4732, 1, 90, 110, 32, 25, 0}, {4773, 1, 10, 30, 30, 20, 1},
    {4762, 1, 4, 10, 29, 10, 0},    {4940, 1, 3, 7, 22, 11, 0},    {4942, 1, 5, 11, 45, 10, 0},
    {5682, 1, 40, 60, 30, 30, 2},   {5217, 1, 35, 65, 30, 20, 5},  {2640, 2, 40, 50, 64, 20, 0},
    {2642, 2, 20, 30, 44, 12, 0},   {5458, 2, 50, 60, 54, 30, 0},  {4565, 2, 55, 75, 54, 30, 0},
    {2638, 2, 25, 35, 56, 20, 0},   {4829, 2, 65, 95, 126, 20, 0}, {5677, 2, 80, 90, 54, 30, 6},
    {3692, 3, 1, 9, 81, 20, 0},     {4832, 3, 8, 12, 79, 20, 0},   {4835, 3, 20, 40, 89, 22, 0},
    {4830, 3, 30, 40, 104, 20, 0},  {3463, 3, 55, 85, 64, 20, 0},  {5389, 3, 30, 40, 64, 20, 0},
    {5249, 3, 10, 20, 64, 20, 0},   {5614, 3, 45, 65, 64, 20, 0},  {5676, 3, 50, 70, 64, 20, 4},
    {5683, 3, 40, 60, 64, 20, 3},   {4836, 4, 1, 6, 2000, 20, 0},  {4841, 4, 10, 15, 2500, 20, 0},
    {1299, 4, 20, 25, 3000, 20, 0}, {4846, 4, 30, 35, 4000, 20, 0}, {5689, 4, 45, 50, 4000, 20, 0},
    {5671, 4, 60, 70, 4000, 20, 7}, {9999, 5, 0, 0, 1, 20, 0},     {752, 5, 50, 80, 1, 30, 0},
    {753, 5, 15, 35, 1, 30, 0},     {754, 5, 70, 100, 1, 30, 0},   {755, 5, 30, 60, 1, 30, 0},
    {2660, 5, 30, 60, 1, 30, 0},    {2661, 5, 30, 60, 1, 30, 0},   {2662, 5, 50, 80, 1, 30, 0},
    {5426, 5, 20, 40, 1, 30, 8},    {4936, 5, 30, 50, 1, 30, 9},   {574, 6, 0, 0, 0, 0, 10},
    {575, 6, 0, 0, 0, 0, 10},       {863, 6, 0, 0, 0, 0, 10},      {864, 6, 0, 0, 0, 0, 10},
    {576, 6, 0, 0, 0, 0, 11},       {3780, 1, 35, 45, 30, 10, 0},  {4807, 1, 23, 27, 28, 17, 0},
    {4809, 1, 1, 5, 13, 8, 0},      {4815, 1, 15, 25, 22, 15, 0},  {4813, 1, 4, 10, 29, 10, 0},
    {4941, 1, 3, 7, 22, 11, 0},     {4943, 1, 5, 11, 45, 10, 0},   {4812, 2, 40, 50, 64, 20, 0},
    {4811, 2, 20, 30, 44, 12, 0},   {5459, 2, 50, 60, 54, 30, 0},  {4721, 2, 55, 75, 54, 30, 0},
    {4814, 3, 55, 85, 64, 20, 0},   {5694, 3, 45, 65, 64, 20, 0},
};

// Indexed directly by weapon class, 0 to 6. No weapon row has class 0, so that entry is reached
// only by a caller that passes 0 itself.
constexpr WeaponClassInfo Classes[] = {
    {226, 231, -1, -1}, {227, 232, 1, 2}, {228, 233, 1, 3}, {229, 234, 1, 3},
    {225, 230, 0, 4},   {-1, -1, 6, 6},   {-1, -1, 0, 0},
};

// Indexed by class, then by attack 0 to 3. Class 4 has two animations for its four attacks, and
// the -1 rows of classes 5 and 6 give the same answer as an index out of range.
constexpr int AttackAnimations[7][4] = {
    {205, 206, 207, 208}, {209, 210, 211, 212}, {213, 214, 215, 216}, {217, 218, 219, 220},
    {201, 201, 202, 202}, {-1, -1, -1, -1},     {-1, -1, -1, -1},
};

// Each pair is the clean type, then the bloody one. Both have a row in Weapons with the same
// damage range, so a change to a clean weapon's damage must be made in its partner's row as well.
constexpr std::uint16_t CleanBloody[][2] = {
    {1042, 3780}, {2657, 4807}, {2673, 4809}, {4789, 4815}, {2642, 4811}, {4762, 4813}, {4940, 4941},
    {4942, 4943}, {2640, 4812}, {5458, 5459}, {4565, 4721}, {3463, 4814}, {5614, 5694},
};

// Column 0 is the bow's own type, the one listed in Weapons. The types in columns 1 to 4 have no
// weapon row.
constexpr std::uint16_t BowVariants[][5] = {
    {4836, 4837, 4838, 4839, 4840}, {4841, 4842, 4843, 4844, 4845}, {1299, 1597, 1598, 3948, 3949},
    {4846, 4847, 4848, 4849, 4850}, {5689, 5690, 5691, 5692, 5693}, {5671, 5672, 5673, 5674, 5675},
};

// The key is either a weapon class (0 to 5) or the item type of a single weapon. Both share one
// column, which works as long as no weapon type is as small as a class number.
struct AttackRow {
    std::int32_t key;
    std::int32_t attack;
    std::int32_t available;
    std::uint32_t damageTypes;
    std::int32_t effect;
};

// A weapon need not list all four attacks: 4773 has rows for 0 to 2 only, and its attack 3 comes
// from class 1 in the functions that fall back to the class.
constexpr AttackRow Attacks[] = {
    {0, 0, 1, 2, 0},       {0, 1, 1, 2, 6},       {0, 2, 1, 2, 11},      {0, 3, 0, 0, 0},
    {1, 0, 1, 1, 0},       {1, 1, 1, 4, 0},       {1, 2, 1, 4, 0},       {1, 3, 1, 2, 6},
    {2, 0, 1, 4, 0},       {2, 1, 1, 4, 0},       {2, 2, 1, 4, 7},       {2, 3, 0, 4, 0},
    {3, 0, 1, 2, 11},      {3, 1, 1, 2, 6},       {3, 2, 0, 2, 5},       {3, 3, 0, 0, 0},
    {4, 0, 1, 8, 0},       {4, 1, 1, 8, 0},       {4, 2, 1, 8, 0},       {4, 3, 1, 8, 0},
    {5, 0, 0, 2, 0},       {5, 1, 0, 2, 0},       {5, 2, 0, 2, 0},       {5, 3, 0, 2, 6},
    {4773, 0, 1, 65, 12},  {4773, 1, 1, 68, 12},  {4773, 2, 1, 68, 12},  {5682, 0, 1, 129, 17},
    {5682, 1, 1, 132, 17}, {5682, 2, 1, 132, 17}, {5677, 0, 1, 1025, 16}, {5677, 1, 1, 1028, 16},
    {5677, 2, 1, 1028, 16}, {5676, 0, 1, 2, 13},  {5676, 1, 1, 2, 13},   {5676, 2, 0, 2, 13},
    {5676, 3, 0, 0, 0},    {5683, 0, 1, 2, 15},   {5683, 1, 1, 2, 15},   {5683, 2, 0, 2, 15},
    {5683, 3, 0, 0, 0},    {5671, 0, 1, 8, 8},    {5671, 1, 1, 8, 8},    {5671, 2, 1, 8, 8},
    {5671, 3, 1, 8, 8},    {4777, 0, 1, 4, 18},   {4777, 1, 1, 4, 18},   {4777, 2, 1, 4, 18},
    {4777, 3, 1, 4, 18},   {5217, 0, 1, 1, 13},   {5217, 1, 1, 4, 13},   {5217, 2, 1, 4, 13},
    {5217, 3, 1, 2, 13},
};

constexpr RegistryName HardPointNames[] = {"HARD_7", "HARD_1", "HARD_6", "HARD_5", "HARD_3", "BOGUS", "HARD_8"};
// Sized by the name list but initialized by hand: a name added above needs another -1 here,
// because an element left out would start as 0 and look like a node.
int hardPointNodes[std::size(HardPointNames)] = {-1, -1, -1, -1, -1, -1, -1};

// Keys of the weapon table compare as 16-bit item types.
const Row* findRow(int type)
{
    // The cast drops the upper bits, so 66578 (65536 + 1042) finds the row of 1042.
    for (const Row& row : Weapons)
        if (row.type == static_cast<std::uint16_t>(type))
            return &row;
    return nullptr;
}

const AttackRow* findAttack(int key, int attack)
{
    for (const AttackRow& row : Attacks)
        if (row.key == key && row.attack == attack)
            return &row;
    return nullptr;
}

} // namespace weapontable

bool isWeaponType(int type)
{
    // True for shields and torches too, since they have rows in the same table.
    return weapontable::findRow(type) != nullptr;
}

bool isShieldType(int type)
{
    const weapontable::Row* row = weapontable::findRow(type);
    return row && row->weaponClass == 5;
}

int getWeaponClass(int type)
{
    const weapontable::Row* row = weapontable::findRow(type);
    // The -1 of an unknown type can be passed straight on: getWeaponClassInfo and
    // getAttackAnimation both reject a negative class.
    return row ? row->weaponClass : -1;
}

bool getWeaponClassInfo(int weaponClass, WeaponClassInfo& info)
{
    if (weaponClass < 0 || weaponClass >= static_cast<int>(std::size(weapontable::Classes)))
        return false;
    info = weapontable::Classes[weaponClass];
    return true;
}

bool getWeaponRecord(int type, WeaponRecord& out)
{
    const weapontable::Row* row = weapontable::findRow(type);
    if (!row)
        return false;
    out = WeaponRecord{row->type, row->weaponClass, row->damageMin, row->damageMax, row->reach, row->speed,
                       row->equipEffect};
    return true;
}

int getAttackAnimation(int weaponClass, int attack)
{
    if (weaponClass < 0 || weaponClass >= 7 || attack < 0 || attack >= 4)
        return -1;
    return weapontable::AttackAnimations[weaponClass][attack];
}

// Only out of a successful lookup is written; on false the caller's value stays as it was. A type
// that is already bloody also gives false, as only the clean column is searched.
bool getBloodyType(int type, int& out)
{
    for (const auto& pair : weapontable::CleanBloody)
        if (pair[0] == type) {
            out = pair[1];
            return true;
        }
    return false;
}

bool getCleanType(int type, int& out)
{
    for (const auto& pair : weapontable::CleanBloody)
        if (pair[1] == type) {
            out = pair[0];
            return true;
        }
    return false;
}

int rollWeaponDamage(int type)
{
    const weapontable::Row* row = weapontable::findRow(type);
    // An unknown type still calls randomInRange, with both bounds 0.
    return row ? randomInRange(row->damageMin, row->damageMax) : randomInRange(0, 0);
}

int getBowVariant(int type, int column)
{
    const weapontable::Row* row = weapontable::findRow(type);
    // Anything but a class 4 weapon comes back unchanged, and so does a column outside 0 to 4. A
    // variant passed in, such as 4838, has no weapon row and is returned as it is, so variants do
    // not chain.
    if (!row || row->weaponClass != 4 || column < 0 || column > 4)
        return type;
    for (const auto& bow : weapontable::BowVariants)
        if (bow[0] == type)
            return bow[column];
    // A class 4 weapon without a line of its own borrows the first bow's variants.
    return weapontable::BowVariants[0][column];
}

// Looks up exactly the key given, with no step from a weapon to its class. A weapon type without
// attack rows, such as 5388, gives 0 here, so the caller has to pass its class, 1, instead.
int isAttackAvailable(int key, int attack)
{
    const weapontable::AttackRow* row = weapontable::findAttack(key, attack);
    return row ? row->available : 0;
}

std::uint32_t getAttackDamageTypes(int key, int attack)
{
    const weapontable::AttackRow* row = weapontable::findAttack(key, attack);
    return row ? row->damageTypes : 0;
}

int getAttackEffect(int key, int attack)
{
    const weapontable::AttackRow* row = weapontable::findAttack(key, attack);
    return row ? row->effect : 0;
}

std::uint32_t getWeaponDamageTypes(int type, int attack)
{
    const weapontable::Row* row = weapontable::findRow(type);
    if (!row)
        return 0;
    // The weapon's own row replaces the class row, it is not combined with it: 4773 with attack 0
    // gives 65 where class 1 gives 1. With attack 3 it has no row, so the class's 2 is used.
    if (const weapontable::AttackRow* own = weapontable::findAttack(type, attack))
        return own->damageTypes;
    return getAttackDamageTypes(row->weaponClass, attack);
}

int getWeaponAttackEffect(int type, int attack)
{
    const weapontable::Row* row = weapontable::findRow(type);
    if (!row)
        return 0;
    // Same precedence as for the damage types: 5682 has effect 17 for attacks 0 to 2 and takes
    // effect 6 from class 1 for attack 3.
    if (const weapontable::AttackRow* own = weapontable::findAttack(type, attack))
        return own->effect;
    return getAttackEffect(row->weaponClass, attack);
}

// Type 4777 is left out because its 500 would outweigh the rest; the result is then 100, from the
// 90 to 110 of type 4732. The halving is integer division, so 1 to 6 averages 3.
int getBestWeaponAverage()
{
    int best = 0;
    for (const weapontable::Row& row : weapontable::Weapons)
        if (row.type != 4777)
            best = std::max(best, (row.damageMin + row.damageMax) / 2);
    return best;
}

void resolveHardPoints()
{
    for (std::size_t slot = 0; slot < std::size(weapontable::HardPointNames); ++slot) {
        const int number = registryManager ? registryManager->getNumber(weapontable::HardPointNames[slot]) : 0;
        // The registry's 0 for no number becomes -1. Each call rewrites every slot, so calling
        // this without a registry resets nodes found earlier.
        weapontable::hardPointNodes[slot] = number != 0 ? number : -1;
    }
}

int getHardPointNode(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(std::size(weapontable::hardPointNodes)))
        return -1;
    return weapontable::hardPointNodes[slot];
}
