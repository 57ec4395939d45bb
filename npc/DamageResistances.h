#pragma once
// One damage multiplier per damage type 0 to 10 (a set of types travels as a mask, bit n = type n);
// 0 is immunity. Each creature type 0 to 63 has its row, copied into a combatant when it is made.

#include <array>
#include <cstdint>

class DamageResistances {
public:
    static constexpr int typeCount = 11;

    DamageResistances() { values_.fill(1.0f); }
    void set(const std::array<float, typeCount>& values) { values_ = values; }
    // Index 0..10; 0 outside.
    float get(int index) const { return index >= 0 && index < typeCount ? values_[std::size_t(index)] : 0.0f; }
    // The previous value (0 and nothing changed outside 0..10).
    float exchange(int index, float value);
    // 0 for mask 0 or when every selected type's multiplier is 0 (bits above 10 select nothing);
    // otherwise the product of the selected non-zero multipliers.
    float multiplierFor(std::uint32_t mask) const;

private:
    std::array<float, typeCount> values_{};
};

void copyDamageResistances(DamageResistances& destination, const DamageResistances& source);
// The row of creature type 0..63; a type outside the table gets a row of 1.0.
void getDamageResistances(int creatureType, DamageResistances& destination);
// One entry of the table (type index, not a mask); 1.0 outside the table.
float getCreatureResistance(int creatureType, int damageType);
// All 10.0: a protective shell; and the orb's row (immune to 0 to 3, 8 and 9).
const DamageResistances& shellResistances();
const DamageResistances& orbResistances();
