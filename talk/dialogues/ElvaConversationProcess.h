#pragma once
// Elva (NPC 227), one remark on the player's talk about how things stand with her husband.

#include "talk/ConversationProcess.h"

class ElvaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 227;

    ElvaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
