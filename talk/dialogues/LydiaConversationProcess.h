#pragma once
// Lydia (NPC 150): she sends the avatar to the troubled ruler and, once the shrine of compassion is
// restored, hands him food.

#include "talk/ConversationProcess.h"

class LydiaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 150;
    static constexpr int Food = 743;
    static constexpr int FoodGiven = 3;

    LydiaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
