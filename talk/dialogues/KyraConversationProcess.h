#pragma once
// Kyra (NPC 280), an old woman of Vezereve: rude while the shrine of honesty is corrupted, sorry
// once it is restored.

#include "talk/ConversationProcess.h"

class KyraConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 280;

    KyraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
