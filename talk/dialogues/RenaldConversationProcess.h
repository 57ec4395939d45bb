#pragma once
// Renald (NPC 171), a beggar who needs ten gold for the weekly charity tax.

#include "talk/ConversationProcess.h"

class RenaldConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 171;
    static constexpr int Alms = 10;

    RenaldConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
