#pragma once
// The goblin boss (NPC 272) who holds the mayor's daughter: started by the world, he gloats in
// passing and sets on the avatar; nothing once he is dead.

#include "talk/ConversationProcess.h"

class GoblinBossConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 272;

    GoblinBossConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
