#pragma once
// Altara (NPC 91), a blind fortune teller: the avatar's quest, his karma and a prophecy.

#include "talk/ConversationProcess.h"

class AltaraConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 91;

    AltaraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
