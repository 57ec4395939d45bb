#pragma once
// Dara (NPC 101), the capital's tavern keeper: curt before the shrine of compassion is restored,
// friendly after, and in the impostor phase she demands the 75 gold tab the impostor ran up.

#include "talk/ConversationProcess.h"

class DaraConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 101;
    static constexpr int Tab = 75;
    static constexpr int Menu = 198;
    static constexpr int TabPaid = 1023;

    DaraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
