#pragma once
// Chests and bags: using one runs its trigger 0, then opens or closes it (UseContainerProcess); a
// closed, locked one opens only for a user carrying its key (base type 573 with the container's
// tag), which is used up. A chest coming into the fast area open shows its lid open. Five crate
// types break apart into fixed debris under damage of the breakingDamage types.

#include "world/UsecodeArgs.h"

#include <cstdint>

namespace container {

// Item flags.
constexpr std::uint32_t flagOpen = 0x4000;
constexpr std::uint32_t flagLocked = 0x8000;
constexpr int bagType = 2342;
constexpr int keyBaseType = 573;
// Damage-type bits that break a breakable container.
constexpr std::uint32_t breakingDamage = 0x607;

} // namespace container

// Event 3 of the lidded containers and the bag.
void useContainer(UsecodeArgs* args);
// Event 5: an open chest entering the fast area shows its lid up.
void showOpenLid(UsecodeArgs* args);
// Event 6 of the breakable containers.
void breakContainer(UsecodeArgs* args);
