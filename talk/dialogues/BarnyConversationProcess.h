#pragma once
// Barny (NPC 129), the boy of the burned farm: cut off by the fire, then asking the avatar to save
// his mother from the brigands, and thanking him once she is home.

#include "talk/ConversationProcess.h"

class BarnyConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 129;

    BarnyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
