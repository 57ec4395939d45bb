#pragma once
// Ella (NPC 146), a thief of the staff cave: a taunt in passing, then she attacks.

#include "talk/ConversationProcess.h"

class EllaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 146;

    EllaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
