#pragma once
// Randolas (NPC 282), the demon that Tydus bound to guard the heartstone: he tells the avatar that
// the staff of wisdom was a lie and offers a bargain; distrust or a refusal ends in a fight.

#include "talk/ConversationProcess.h"

class RandolasConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 282;

    RandolasConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
