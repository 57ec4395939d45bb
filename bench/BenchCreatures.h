#pragma once
// Creatures for the benchmarks that run the whole game: NPCs placed on the current map whose
// bodies the game binds, and the thread's CPU clock.

#include <cstdint>
#include <string>

class QOMovementCon;

// Milliseconds of CPU time of the calling thread.
double threadCpuMs();

// An NPC of the creature and movement types with its body (of the appearance) in the NPC item
// store, moved onto the current map at (x, y, z): the game binds its controller and combatant.
// Its body counts as in view. Null when the game refused it.
QOMovementCon* placeBenchCreature(int npc, int creatureType, int movementType, std::int32_t x, std::int32_t y,
                                  std::int32_t z, std::uint16_t appearance);

// The whole game started headless on the sample world in a fresh folder named after the bench
// (and the process), its first 200 frames run. The folder, or empty (with the reason printed and
// nothing left running) when it did not start.
std::string startBenchGame(const char* benchName);
