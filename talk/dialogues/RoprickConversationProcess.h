#pragma once
// Roprick (NPC 135), a guard who moves people along.

#include "talk/ConversationProcess.h"

class RoprickConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 135;

    RoprickConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
