#pragma once
// Evidious (NPC 286), the avatar's admirer who goes about dressed as him in the impostor phase
// until the avatar talks him out of it.

#include "talk/ConversationProcess.h"

class EvidiousConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 286;

    EvidiousConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
