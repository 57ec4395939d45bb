#include "npc/WeaponTable.h"

#include <iterator>

#include "core/RegistryManager.h"

namespace {

struct WeaponRow {
    std::uint16_t type;
    std::uint8_t weaponClass;
};

// Rows by class: hand weapons 1 to 3, bows 4, shields 5, torches 6, then the bloody variants.
constexpr WeaponRow Weapons[] = {
    {1042, 1}, {5388, 1}, {2657, 1}, {2673, 1}, {4789, 1}, {4777, 1}, {4792, 1}, {4732, 1}, {4773, 1},
    {4762, 1}, {4940, 1}, {4942, 1}, {5682, 1}, {5217, 1}, {2640, 2}, {2642, 2}, {5458, 2}, {4565, 2},
    {2638, 2}, {4829, 2}, {5677, 2}, {3692, 3}, {4832, 3}, {4835, 3}, {4830, 3}, {3463, 3}, {5389, 3},
    {5249, 3}, {5614, 3}, {5676, 3}, {5683, 3}, {4836, 4}, {4841, 4}, {1299, 4}, {4846, 4}, {5689, 4},
    {5671, 4}, {9999, 5}, {752, 5},  {753, 5},  {754, 5},  {755, 5},  {2660, 5}, {2661, 5}, {2662, 5},
    {5426, 5}, {4936, 5}, {574, 6},  {575, 6},  {863, 6},  {864, 6},  {576, 6},  {3780, 1}, {4807, 1},
    {4809, 1}, {4815, 1}, {4813, 1}, {4941, 1}, {4943, 1}, {4812, 2}, {4811, 2}, {5459, 2}, {4721, 2},
    {4814, 3}, {5694, 3},
};

constexpr WeaponClassInfo Classes[] = {
    {226, 231, -1, -1}, {227, 232, 1, 2}, {228, 233, 1, 3}, {229, 234, 1, 3},
    {225, 230, 0, 4},   {-1, -1, 6, 6},   {-1, -1, 0, 0},
};

constexpr const char* HardPointNames[] = {"HARD_7", "HARD_1", "HARD_6", "HARD_5", "HARD_3", "BOGUS", "HARD_8"};
int hardPointNodes[std::size(HardPointNames)] = {-1, -1, -1, -1, -1, -1, -1};

} // namespace

bool isWeaponType(int type)
{
    return getWeaponClass(type) >= 0;
}

int getWeaponClass(int type)
{
    for (const WeaponRow& row : Weapons)
        if (row.type == type)
            return row.weaponClass;
    return -1;
}

bool getWeaponClassInfo(int weaponClass, WeaponClassInfo& info)
{
    if (weaponClass < 0 || weaponClass >= static_cast<int>(std::size(Classes)))
        return false;
    info = Classes[weaponClass];
    return true;
}

void resolveHardPoints()
{
    for (std::size_t slot = 0; slot < std::size(HardPointNames); ++slot) {
        const int number = registryManager ? registryManager->getNumber(HardPointNames[slot]) : 0;
        hardPointNodes[slot] = number != 0 ? number : -1;
    }
}

int getHardPointNode(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(std::size(hardPointNodes)))
        return -1;
    return hardPointNodes[slot];
}
