#pragma once
// Margery (NPC 261), a street sweeper who praises the mayor's exile policy and scolds the passer-by.

#include "talk/ConversationProcess.h"

class MargeryConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 261;

    MargeryConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
