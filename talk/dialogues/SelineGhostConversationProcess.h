#pragma once
// Seline's ghost (NPC 93): freed from the column's corruption by the avatar's blow, she forgives
// him.

#include "talk/ConversationProcess.h"

class SelineGhostConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 93;

    SelineGhostConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
