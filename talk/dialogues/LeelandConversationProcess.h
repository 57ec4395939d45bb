#pragma once
// Leeland (NPC 278), the sage Joshua's son, who cried wolf: his trigger scripts start the stages of
// his story (entries 100 to 103); every plea ends in his trigger code 2, his excuses in code 3.

#include "talk/ConversationProcess.h"

class LeelandConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 278;

    LeelandConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
