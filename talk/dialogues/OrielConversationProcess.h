#pragma once
// Oriel (NPC 53), freed of her corruption and working for justice in Thornwick; her farewell
// once the last shrine is cleansed. A dead Oriel says nothing.

#include "talk/ConversationProcess.h"

class OrielConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 53;
    static constexpr int SpiritualityCleansed = 222;

    OrielConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
