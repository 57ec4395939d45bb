#pragma once
// Killigan (NPC 216), the mayor's assistant who despises the poor, keeps the charity money and is
// unmasked by his notes as a spy of the Usurper.

#include "talk/ConversationProcess.h"

class KilliganConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 216;
    static constexpr int Notes = 5597;

    KilliganConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
