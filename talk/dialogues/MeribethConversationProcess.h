#pragma once
// Meribeth (NPC 223), the mayor's daughter: she coughs in the streets, is carried off in the goblin
// raid, is rescued and then stays in Millbrook to help the sick.

#include "talk/ConversationProcess.h"

class MeribethConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 223;
    static constexpr int PotionType = 3130;

    MeribethConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
