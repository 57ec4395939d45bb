#pragma once
// Alderic (NPC 334), redeemed and rebuilding the order of knights; his words before the final
// battle once the last shrine is cleansed.

#include "talk/ConversationProcess.h"

class AldericConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 334;
    static constexpr int SpiritualityCleansed = 222;

    AldericConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
