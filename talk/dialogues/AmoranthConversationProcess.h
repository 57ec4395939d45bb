#pragma once
// Brother Amoranth (NPC 3) of the Cathedral of Love: Mercy Abbey and the lost Candle of Love.

#include "talk/ConversationProcess.h"

class AmoranthConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 3;
    static constexpr int Candle = 3128;

    AmoranthConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
