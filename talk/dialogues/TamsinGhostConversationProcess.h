#pragma once
// Tamsin's ghost (NPC 178), freed of her corruption: three lines on the player's talk.

#include "talk/ConversationProcess.h"

class TamsinGhostConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 178;

    TamsinGhostConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
