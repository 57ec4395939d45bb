#pragma once
// Eve (NPC 75), a Scaleguard who challenges the avatar as he comes near and fights.

#include "talk/ConversationProcess.h"

class EveConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 75;

    EveConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
