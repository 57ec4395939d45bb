#pragma once
// Felix (NPC 264), the other captive of Scornhold: after Castro's account both thank the avatar;
// otherwise he has nothing to say.

#include "talk/ConversationProcess.h"

class FelixConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 264;
    static constexpr int Castro = 289;

    FelixConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
