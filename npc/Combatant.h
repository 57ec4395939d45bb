#pragma once
// A character's combat state. For now it holds what the camera and its effects read: the NPC it
// belongs to and how much poison it carries; and whether it blocks.

#include <cstdint>

class Combatant {
public:
    explicit Combatant(int npc) : npcIndex(npc) {}

    int npcIndex;
    // Hit points the poison will still take, one every 8000 ms of poisonTimer.
    std::int32_t poisonAmount = 0;
    std::int32_t poisonTimer = 0;
    // Raised while the defend key is held with a shield in hand.
    bool blocking = false;
};
