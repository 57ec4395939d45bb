#pragma once
// Seline (NPC 65), an old companion of the avatar in Vezereve: she catches him with her shield,
// warns him of Batista and teaches the Restore Ritual; later she talks of the moons, and says
// farewell once the shrine of spirituality is cleansed.

#include "talk/ConversationProcess.h"

class SelineConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 65;
    static constexpr int RestoreRitual = 39;

    SelineConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
