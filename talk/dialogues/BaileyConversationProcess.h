#pragma once
// Bailey (NPC 284), the outfitter: trade in his shop (area 16), an invitation on the square after
// the mayor's speech (area 4) and elsewhere.

#include "talk/ConversationProcess.h"

class BaileyConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 284;
    static constexpr int Shop = 16;
    static constexpr int Square = 4;
    static constexpr int Goods = 196;
    static constexpr int Buying = 197;

    BaileyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
