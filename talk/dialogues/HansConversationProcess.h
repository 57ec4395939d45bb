#pragma once
// Hans (NPC 295), the lighthouse keeper: he sends the avatar after the three lighthouse gems and
// pays the ruler's reward once all three lenses are in place.

#include "talk/dialogues/ScriptedDialogue.h"

class HansConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 295;
    static constexpr int Reward = 100;

    HansConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void questOptions();
};
