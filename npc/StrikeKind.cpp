/*
 * Holds the fixed table of natural strikes and answers lookups by kind number. The node ids are
 * kept apart from the constant table and stay 0 until resolveStrikeNodeNames has run with a
 * registry that knows the names. The getters check the number first, so a bad kind yields null or
 * 0 instead of a read outside the arrays.
 */
#include "npc/StrikeKind.h"

#include <array>

#include "core/RegistryManager.h"

namespace strikekind {

using Row = CombatSystem::StrikeRow;

// A kind is its position here, so inserting or reordering rows renumbers the kinds callers pass
// in. Kind 0 reads: from RIGHT_HAND, blockable, damage 1 to 4, offset 25, radius factor 15, mask
// 0x2, special 1.
constexpr std::array<StrikeKind, StrikeKind::count> Kinds = {{
    {"RIGHT_HAND", 1, Row{1, 4, 25.0f, 15.0f, 0x2, 1}},
    {"RIGHT_FOOT", 0, Row{1, 8, 5.0f, 15.0f, 0x2, 2}},
    {"HEAD", 1, Row{1, 12, 0.0f, 15.0f, 0x2, 3}},
    {"BIP01", 0, Row{0, 0, 0.0f, 0.0f, 0x0, 0}},
    {"HEAD", 0, Row{1, 5, 28.0f, 15.0f, 0x1, 0}},
    {"HEAD", 0, Row{8, 15, 28.0f, 15.0f, 0x1, 4}},
    {"HEAD", 0, Row{25, 30, 28.0f, 20.0f, 0x1, 0}},
    {"RIGHT_HAND", 1, Row{40, 50, 25.0f, 15.0f, 0x2, 4}},
    {"RIGHT_FOOT", 0, Row{1, 8, 5.0f, 15.0f, 0x2, 4}},
    {"ATTACK", 0, Row{20, 25, -5.0f, 20.0f, 0x1, 0}},
    {"HINGE_L", 0, Row{25, 30, 5.0f, 40.0f, 0x1, 0}},
    {"HINGE_R", 0, Row{25, 30, 5.0f, 40.0f, 0x1, 0}},
    {"NODE_ATTACK", 0, Row{20, 40, 0.0f, 35.0f, 0x1, 4}},
    {"RIGHT_FOOT", 1, Row{1, 8, 0.0f, 15.0f, 0x2, 6}},
    {"SECT_1C", 0, Row{60, 65, 0.0f, 30.0f, 0x1, 0}},
    {"NODE_ATTACK", 0, Row{70, 80, 40.0f, 30.0f, 0x2, 0}},
    {"ROOT", 0, Row{30, 40, 0.0f, 15.0f, 0x1, 0}},
    {"RIGHT_HAND", 0, Row{5, 10, 0.0f, 30.0f, 0x100, 14}},
    {"RIGHT_FOOT", 1, Row{10, 15, 0.0f, 30.0f, 0x2, 6}},
    {"HEAD", 1, Row{35, 45, 28.0f, 25.0f, 0x1, 0}},
    {"HEAD", 1, Row{75, 85, 28.0f, 30.0f, 0x2, 0}},
    {"RIGHT_HAND", 1, Row{15, 20, 25.0f, 15.0f, 0x2, 0}},
    {"HEAD", 0, Row{70, 80, 28.0f, 20.0f, 0x40, 12}},
    {"HEAD", 0, Row{65, 75, 28.0f, 20.0f, 0x80, 0}},
    {"NODE_ATTACK", 0, Row{5, 10, 0.0f, 35.0f, 0x1, 4}},
    {"NODE_ATTACK", 0, Row{60, 70, 0.0f, 35.0f, 0x1, 4}},
    {"HEAD", 0, Row{20, 25, 28.0f, 15.0f, 0x1, 0}},
    {"HEAD", 0, Row{40, 50, 28.0f, 15.0f, 0x1, 4}},
}};

// Runs parallel to Kinds: entry i is the node of row i. Kinds that share a node name, such as the
// HEAD rows, each hold their own copy of the number.
std::array<int, StrikeKind::count> nodeIds{};

bool inRange(int kind)
{
    return kind >= 0 && kind < StrikeKind::count;
}

} // namespace strikekind

void resolveStrikeNodeNames()
{
    for (std::size_t i = 0; i < strikekind::Kinds.size(); ++i) {
        const int number = registryManager ? registryManager->getNumber(strikekind::Kinds[i].nodeName) : 0;
        // A failed lookup, or a missing registry, leaves the entry alone, so a later call does not
        // wipe an id found earlier.
        if (number != 0)
            strikekind::nodeIds[i] = number;
    }
}

const CombatSystem::StrikeRow* getStrikeKind(int kind)
{
    return strikekind::inRange(kind) ? &strikekind::Kinds[static_cast<std::size_t>(kind)].row : nullptr;
}

int getStrikeNodeId(int kind)
{
    return strikekind::inRange(kind) ? strikekind::nodeIds[static_cast<std::size_t>(kind)] : 0;
}

int isStrikeBlockable(int kind)
{
    return strikekind::inRange(kind) ? strikekind::Kinds[static_cast<std::size_t>(kind)].blockable : 0;
}
