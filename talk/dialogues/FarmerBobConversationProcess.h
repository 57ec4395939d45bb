#pragma once
// Farmer Bob (NPC 49): his defence of the mayor's exile of the poor, his thanks once the shrine
// of compassion is restored and his accusation of the goat theft in the impostor phase.

#include "talk/ConversationProcess.h"

class FarmerBobConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 49;

    FarmerBobConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
