// The defence of the avatar's armour and shield, and the "DefenseData" section that writes and
// reads the armour rows' defence ranges.

#include "npc/ArmourTable.h"

#include "core/Random.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "platform/win/Profile.h"
#include "world/Item.h"

#include <algorithm>
#include <string>

namespace armourdefence {

struct DefenceRange {
    std::uint8_t minimum = 0;
    std::uint8_t maximum = 0;
};

// Defence ranges by set and piece (every minimum is 0 until a DefenseData section says otherwise).
DefenceRange defence[ArmourSets][ArmourPieces] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 2}, {0, 1}, {0, 2}, {0, 2}, {0, 5}, {0, 3}},
    {{0, 3}, {0, 3}, {0, 4}, {0, 4}, {0, 8}, {0, 3}},
    {{0, 6}, {0, 6}, {0, 11}, {0, 8}, {0, 18}, {0, 6}},
    {{0, 2}, {0, 4}, {0, 8}, {0, 7}, {0, 15}, {0, 5}},
    {{0, 4}, {0, 4}, {0, 6}, {0, 5}, {0, 5}, {0, 4}},
    {{0, 9}, {0, 8}, {0, 14}, {0, 10}, {0, 25}, {0, 9}},
    {{0, 2}, {0, 3}, {0, 3}, {0, 2}, {0, 5}, {0, 2}},
    {{0, 0}, {0, 2}, {0, 4}, {0, 2}, {0, 6}, {0, 3}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 5}, {0, 1}},
    {{0, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 3}, {0, 1}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}},
};
constexpr int ShieldSlot = 6;
constexpr const char* DefenseSection = "DefenseData";

// The piece comes first, the reverse of the table's [set][piece] indexing: the chest (piece 4) of
// set 7 has the key "4_7".
std::string rowKey(int piece, int set)
{
    return std::to_string(piece) + "_" + std::to_string(set);
}

std::uint8_t byteOf(std::string_view text)
{
    // Clamped before the narrowing, so 300 becomes 255 instead of wrapping to 44, and -5 becomes
    // 0.
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(win::parseProfileInt(text)), 0, 255));
}

} // namespace armourdefence

// Adds up one table row per piece, so mixed sets work. With the built-in ranges a full set 7 gives
// 2 + 3 + 3 + 2 + 5 + 2 = 17 when not randomised.
int getArmourDefence(int randomised)
{
    int total = 0;
    for (int piece = 0; piece < ArmourPieces; ++piece) {
        const int set = wornArmourSets[static_cast<std::size_t>(piece)];
        // A set number outside the table adds nothing instead of reading past the array.
        if (set < 0 || set >= ArmourSets)
            continue;
        const armourdefence::DefenceRange& row = armourdefence::defence[set][piece];
        // A loaded row may hold a minimum above its maximum. The smaller of the two keeps the
        // bounds in order for the draw: "9,4" draws from 4 to 4.
        const int low = std::min(row.minimum, row.maximum);
        total += randomised && row.maximum != 0 ? randomInRange(low, row.maximum) : row.maximum;
    }
    return total;
}

// Picks the best set for each piece on its own. With the built-in ranges that is 9 + 8 + 14 + 10 +
// 25 + 9 = 75, all from set 6.
int getBestArmourTotal()
{
    int total = 0;
    for (int piece = 0; piece < ArmourPieces; ++piece) {
        int best = 0;
        for (int set = 0; set < ArmourSets; ++set)
            best = std::max<int>(best, armourdefence::defence[set][piece].maximum);
        total += best;
    }
    return total;
}

int getShieldDefence(int randomised)
{
    const NPCRecord* avatar = getNpcRecord(0);
    const Item* shield = avatar ? avatar->getEquipped(armourdefence::ShieldSlot) : nullptr;
    WeaponRecord row;
    // The shield's numbers come from its weapon record, not from the armour ranges, so a shield
    // type without such a record defends 0.
    if (!shield || !combatSystem || !combatSystem->getCombatant(0) || !getWeaponRecord(shield->type(), row))
        return 0;
    // The draw comes before the division: a range of 20 to 45 gives 2 to 4, and the plain value is
    // 45 / 10 = 4.
    return (randomised ? randomInRange(row.damageMin, row.damageMax) : row.damageMax) / 10;
}

bool saveDefenseData(const char* path)
{
    bool ok = true;
    for (int piece = 0; piece < ArmourPieces; ++piece)
        for (int set = 0; set < ArmourSets; ++set) {
            const armourdefence::DefenceRange& row = armourdefence::defence[set][piece];
            const std::string value = std::to_string(row.minimum) + "," + std::to_string(row.maximum);
            // The write stands left of "&& ok", so one failed row does not keep the later rows
            // from being written, yet the result stays false.
            ok = win::writePrivateProfileString(armourdefence::DefenseSection, armourdefence::rowKey(piece, set).c_str(), value.c_str(), path) && ok;
        }
    return ok;
}

void loadDefenseData(const char* path)
{
    // Each row is overwritten. A missing key sets its row to 0,0 and does not keep the built-in
    // range, so a file without the section clears the whole table.
    for (int piece = 0; piece < ArmourPieces; ++piece)
        for (int set = 0; set < ArmourSets; ++set) {
            char value[64] = {};
            win::getPrivateProfileString(armourdefence::DefenseSection, armourdefence::rowKey(piece, set).c_str(), "0,0", value, sizeof value,
                                         path);
            const std::string_view text(value);
            const std::size_t comma = text.find(',');
            armourdefence::DefenceRange& row = armourdefence::defence[set][piece];
            row.minimum = armourdefence::byteOf(text.substr(0, comma));
            // Text without a comma is taken as the minimum alone: "7" gives minimum 7 and maximum
            // 0, and the piece then defends nothing.
            row.maximum = comma == std::string_view::npos ? 0 : armourdefence::byteOf(text.substr(comma + 1));
        }
}
