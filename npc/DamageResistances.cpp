/*
 * Holds the damage multipliers of the creature types and works out what a hit of mixed types is
 * multiplied by. getDamageResistances copies a type's row into a set of its own, exchange alters
 * single values there, and multiplierFor reads the set, so the shared table never changes. Two
 * fixed sets, for shell and orb, stand apart from the table.
 */
#include "npc/DamageResistances.h"

namespace {

// Must match the number of rows: a row left out at the end would be filled with zeros, and a
// creature with such a row takes no damage of any type.
constexpr int CreatureTypeCount = 64;
using Row = std::array<float, DamageResistances::typeCount>;

// Rows by creature type 0..63, columns damage types 0..10.
constexpr Row CreatureRows[CreatureTypeCount] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0.5f, 1, 2, 2, 1, 1, 1, 1, 1, 2, 1},
    {0.5f, 1, 2, 2, 1, 1, 1, 1, 0.5f, 2, 1},
    {1, 1, 1.5f, 1.5f, 1, 1, 1, 1, 1, 2, 1},
    {2, 2, 0.25f, 0.25f, 1, 2, 2, 0.1f, 1, 1, 2},
    {1, 1, 1, 1, 1, 1, 0, 2, 0.25f, 1, 1},
    {1, 1, 1, 1, 0, 1.5f, 1, 0.5f, 1, 1, 0},
    {1, 1, 0.5f, 1, 1, 1, 0.1f, 1, 1, 1, 1},
    {1, 1, 2, 0.25f, 1, 0, 2, 1, 0, 1, 0.5f},
    {1, 1, 1, 1, 1, 0.25f, 0.5f, 1, 1, 1, 1},
    {1, 1, 1, 1, 0.25f, 1, 0.5f, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 0, 0.5f, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1},
    {1, 0.5f, 1, 0.5f, 1.5f, 1, 1.5f, 1.5f, 1, 1, 1},
    {1, 0.5f, 1, 0.5f, 1, 1, 1, 1, 1, 1, 2},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0.25f, 2, 0.5f, 0.1f, 1, 1, 3, 0, 0, 1, 0.25f},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 1, 0.25f, 1, 0.25f, 2, 0.25f, 0, 1, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0.25f, 2, 0.5f, 0, 0.5f, 0.5f, 0.25f, 0.5f, 0, 1, 0.5f},
    {2, 2, 2, 1, 0.5f, 1.25f, 2, 0.5f, 0.5f, 1, 1},
    {1, 1, 1, 2, 1, 2, 1, 1, 0.25f, 1, 0.25f},
    {1, 1, 1, 0.5f, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 0.5f, 1, 1, 1, 1, 1, 1, 1},
    {1, 0.5f, 1, 0.5f, 1, 1, 0, 3, 1, 1, 1},
    {1, 1, 1, 3, 1, 2, 1, 1, 1, 2, 1},
    {1, 1, 1, 3, 1, 2, 1, 1, 1, 2, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 2, 0, 1, 1, 3},
    {1, 1, 1, 1, 1, 1, 2, 0, 1, 1, 3},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
    {0.25f, 1.9f, 0.25f, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 0.25f, 1, 1, 1, 1, 1, 1, 1},
    {1.25f, 1.25f, 1.25f, 1, 1, 1, 1, 1, 1, 1, 1},
    {3, 3, 3, 3, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1, 0.5f},
    {1, 0.25f, 1, 0.25f, 1, 1, 1, 1, 1, 1, 1},
    {1, 0.1f, 1, 1, 1, 1, 1, 1, 0.25f, 1, 1},
    {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0.5f, 1, 0.5f, 0.5f, 1, 3, 0, 1, 1, 1},
    {1, 1, 1, 1, 0.5f, 1, 3, 0, 1, 1, 0.5f},
    {1, 0.1f, 1, 0.25f, 0.25f, 1, 1, 1, 0, 1, 2},
    {1, 1, 2, 0.25f, 1, 0, 2, 1, 0, 1, 0.5f},
    {1, 1, 2, 0.25f, 1, 0, 2, 1, 0, 1, 0.5f},
    {1, 0.5f, 0.5f, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {2, 2, 2, 1, 0.5f, 1.25f, 2, 0.5f, 0.5f, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1},
    {1, 0.5f, 0.5f, 1, 1, 1, 1, 1, 1, 1, 1},
};

} // namespace

// Returns the old value so that a caller can put it back later. An index out of range changes
// nothing and gives 0, which looks the same as a stored 0.
float DamageResistances::exchange(int index, float value)
{
    if (index < 0 || index >= typeCount)
        return 0.0f;
    const float previous = values_[std::size_t(index)];
    values_[std::size_t(index)] = value;
    return previous;
}

// Multiplies the values of all types in the mask; bits from typeCount up are ignored. With the row
// of creature type 1, mask 0x5 gives 0.5 * 2 = 1. The sum only tells whether some value was above
// zero: an empty mask, or one with zeros alone, gives 0.
float DamageResistances::multiplierFor(std::uint32_t mask) const
{
    float sum = 0.0f;
    float product = 1.0f;
    for (int n = 0; n < typeCount; ++n) {
        if (!(mask & (1u << n)))
            continue;
        const float m = values_[std::size_t(n)];
        sum += m;
        // A zero is left out of the product, so immunity to one type does not cancel the others.
        // In the row of creature type 13, mask 0x11 pairs 0 with 1 and gives 1, while mask 0x1
        // alone gives 0.
        if (m != 0.0f)
            product *= m;
    }
    return sum > 0.0f ? product : 0.0f;
}

void copyDamageResistances(DamageResistances& destination, const DamageResistances& source)
{
    destination = source;
}

// The destination is reset first, so a type outside the table leaves a default set and nothing of
// its earlier values.
void getDamageResistances(int creatureType, DamageResistances& destination)
{
    destination = DamageResistances();
    if (creatureType >= 0 && creatureType < CreatureTypeCount)
        destination.set(CreatureRows[creatureType]);
}

// Reads the table directly and so misses changes made through exchange. Either number out of range
// gives 1, which leaves damage as it is.
float getCreatureResistance(int creatureType, int damageType)
{
    if (creatureType < 0 || creatureType >= CreatureTypeCount || damageType < 0 ||
        damageType >= DamageResistances::typeCount)
        return 1.0f;
    return CreatureRows[creatureType][std::size_t(damageType)];
}

// Built at the first call and then shared by reference. As multiplierFor multiplies, a hit of two
// types is scaled by 10 * 10 = 100, not by 10.
const DamageResistances& shellResistances()
{
    static const DamageResistances shell = [] {
        DamageResistances row;
        row.set({10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
        return row;
    }();
    return shell;
}

// The same values as the row of creature type 13: types 0 to 3, 8 and 9 do nothing by themselves,
// and the rest count in full.
const DamageResistances& orbResistances()
{
    static const DamageResistances orb = [] {
        DamageResistances row;
        row.set({0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1});
        return row;
    }();
    return orb;
}
