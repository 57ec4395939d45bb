#pragma once
// Marna (NPC 279), the mage of Vezereve, who studies magic and nature and explains karma.

#include "talk/ConversationProcess.h"

class MarnaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 279;

    MarnaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
