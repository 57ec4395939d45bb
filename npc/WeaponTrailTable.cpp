/*
 * Builds the 64-byte trail row of a weapon type on request instead of storing finished rows.
 * getWeaponTrail looks the type up in the list of known types and puts the first type in place of
 * an unknown one; rowOf then picks colours and bitmap by type and writes the fields at fixed byte
 * offsets. Nothing is kept between calls.
 */
#include "npc/WeaponTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace weapontrailtable {

// The trail table's types in row order (62 rows; the three empty rows after them name no type).
constexpr std::uint16_t TrailTypes[] = {
    1042, 5388, 2657, 2673, 4789, 4777, 4792, 4732, 4773, 4762, 4940, 4942, 5677, 5682, 5217, 2640,
    2642, 5458, 4565, 2638, 4829, 3692, 4832, 4835, 4830, 3463, 5389, 5249, 5614, 5676, 5683, 4836,
    4841, 1299, 4846, 5689, 5671, 9999, 752,  753,  754,  755,  2660, 2661, 2662, 4936, 5426, 574,
    575,  3780, 4807, 4809, 4815, 4811, 4813, 4941, 4943, 4812, 5459, 4721, 4814, 5694,
};
// A colour list counts only for types that TrailTypes holds too, because getWeaponTrail swaps any
// other type for 1042 before rowOf sees it.
constexpr std::uint16_t BlueTrails[] = {2640, 2642, 5458, 4565, 2638, 4829, 4812, 5459, 4721};
constexpr std::uint16_t DarkTrails[] = {3692, 4832, 4835, 4830, 3463, 5389, 5249, 5614, 5676, 5683};
constexpr std::uint16_t FireTrail = 4773;

// T decides how many bytes are written, so a call must pass the exact field type.
template <typename T> void put(WeaponTrailRow& row, std::size_t at, T value)
{
    std::memcpy(row.data() + at, &value, sizeof value);
}

// The values compare as int, so 66578 does not pass for 1042 although their low 16 bits are equal.
bool contains(const std::uint16_t* first, const std::uint16_t* last, int type)
{
    return std::find(first, last, type) != last;
}

WeaponTrailRow rowOf(std::uint16_t type)
{
    WeaponTrailRow row{};
    float first[4] = {64, 128, 128, 64};
    float second[4] = {64, 128, 128, 128};
    std::int32_t bitmap = -2;
    if (type == FireTrail) {
        const float a[4] = {233, 251, 67, 200}, b[4] = {255, 130, 5, 200};
        std::copy(a, a + 4, first);
        std::copy(b, b + 4, second);
        bitmap = 5831;
    } else if (contains(std::begin(BlueTrails), std::end(BlueTrails), type)) {
        const float a[4] = {91, 124, 249, 128}, b[4] = {95, 0, 238, 128};
        std::copy(a, a + 4, first);
        std::copy(b, b + 4, second);
    } else if (contains(std::begin(DarkTrails), std::end(DarkTrails), type)) {
        const float a[4] = {92, 67, 65, 64}, b[4] = {92, 67, 65, 128};
        std::copy(a, a + 4, first);
        std::copy(b, b + 4, second);
    }
    put(row, 0, type);
    const std::int32_t words[4] = {0, 6, 0, 6};
    for (int i = 0; i < 4; ++i)
        put(row, 4 + 4 * i, words[i]);
    for (int i = 0; i < 4; ++i) {
        put(row, 20 + 4 * i, first[i]);
        put(row, 36 + 4 * i, second[i]);
    }
    put<std::int32_t>(row, 52, 256);
    put(row, 56, bitmap);
    put<std::int32_t>(row, 60, 1);
    return row;
}

} // namespace weapontrailtable

bool getWeaponTrail(int type, WeaponTrailRow& out)
{
    const bool found = weapontrailtable::contains(std::begin(weapontrailtable::TrailTypes), std::end(weapontrailtable::TrailTypes), type);
    out = weapontrailtable::rowOf(found ? static_cast<std::uint16_t>(type) : weapontrailtable::TrailTypes[0]);
    return found;
}
