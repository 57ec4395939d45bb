#pragma once
// Tristan (NPC 268), leader of the brigands who hold Wilma (NPC 109, who speaks one line): every
// answer ends in the fight, which a later start of the talk picks up at once.

#include "talk/ConversationProcess.h"

class TristanConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 268;
    static constexpr int Wilma = 109;

    TristanConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
