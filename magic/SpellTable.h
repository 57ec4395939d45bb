#pragma once
// The 47 spells and the fixed mappings by spell number: element, circle, spell items and
// spellbook icons.

#include "magic/SpellInfo.h"

#include <array>
#include <cstdint>

class SpellTable {
public:
    static constexpr int Count = 47;
    static constexpr int SpellItemBaseType = 5522;
    // What spellIdFromItemType answers for a type that stands for no spell.
    static constexpr int NoSpell = 48;

    // Builds every row; names go through the text archives with the English name as fallback.
    SpellTable();

    // Row n (1..47), or null.
    const SpellInfo* get(int spell) const;
    int rowCount() const { return rows_; }

    // 1 earth, 2 air, 3 fire, 0 water.
    static int element(int spell) { return ((spell % 4) + 4) % 4; }
    // 0..8; 0 for 1..4 and every number not in a circle.
    static int circle(int spell);
    // The spellbook icon's item type; 7041 for numbers without one.
    static std::uint16_t iconType(int spell);
    // The spell a spell item's type stands for (5330..5371), NoSpell for any other type.
    static int spellIdFromItemType(int type);
    // The inverse for 1..36; 0 otherwise.
    static std::uint16_t itemTypeFromSpellId(int spell);

private:
    void add(const SpellInfo& row);

    std::array<SpellInfo, Count> table_{};
    int rows_ = 0;
};
