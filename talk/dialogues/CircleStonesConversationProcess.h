#pragma once
// The voice of a stone circle (NPC 124): entered with 100 from its trigger, it asks for the mantra
// of the shrine to travel to and hands the answer to the circle's destination input, which sets
// 4 (not understood), 5 (the path is not clear) or 6 (the path opens).

#include "talk/ConversationProcess.h"

class CircleStonesConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 124;
    static constexpr std::int32_t NotUnderstood = 4;
    static constexpr std::int32_t NotClear = 5;
    static constexpr std::int32_t PathOpens = 6;

    CircleStonesConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
