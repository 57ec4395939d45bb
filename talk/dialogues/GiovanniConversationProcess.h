#pragma once
// Giovanni (NPC 40), the capital's blacksmith: he sends buyers to his wife and, once the avatar
// has heard of Duskstone, points him to a craftsman in Ravuvor. No choices.

#include "talk/ConversationProcess.h"

class GiovanniConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 40;
    static constexpr int Smithy = 0;

    GiovanniConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
