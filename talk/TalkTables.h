#pragma once
// The twelve talk registration tables: per NPC that can talk, (NPC, event 0, no-op) and (NPC,
// event 3, its talk handler), each table ended by a null row. Table 1 holds the capital's NPCs,
// tables 2 to 8 the seven regions', 9 to 12 the story characters and townsfolk, the dragon
// dungeon, the gargoyle city and the island town.

#include "world/UsecodeArgs.h"

#include <span>

constexpr int talkTableCount = 12;
// NPC bodies are the item types below this; talk rows name NPCs only.
constexpr int talkNpcLimit = 512;

// Table n, 1..12 (empty outside).
std::span<const UsecodeHandlerRow> talkTable(int n);

// The stand-in talk handler of an NPC whose dialogue class is not built yet: the talk is logged.
void talkHandler(UsecodeArgs* args);
