#pragma once
// Agmar (NPC 316), a madman who takes the avatar for Dureviriri: every path ends in the fight,
// and after it every talk fights at once.

#include "talk/ConversationProcess.h"

class AgmarConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 316;
    static constexpr int Attacked = 746;

    AgmarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
