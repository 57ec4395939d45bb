#pragma once
// Jade (NPC 189): a good time for 100 gold at her place (area 41).

#include "talk/dialogues/RidDialogue.h"

class JadeConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 189;

    JadeConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
