#pragma once
// Pelly (NPC 127), the begging boy: whatever the avatar answers, the talk ends in his attack; no
// gold changes hands. After the first attack (flag 426) his greeting offers one more question.

#include "talk/ConversationProcess.h"

class PellyConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 127;

    PellyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
