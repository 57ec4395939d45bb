#pragma once
// Maria (NPC 331), the poisoned girl who begs the avatar to end her pain: she ends in trigger 3
// (he agrees) or trigger 1 (he refuses); her journal entry is written once (flag 533).

#include "talk/ConversationProcess.h"

class MariaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 331;

    MariaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
