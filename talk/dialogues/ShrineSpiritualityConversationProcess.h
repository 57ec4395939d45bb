#pragma once
// The Shrine of Spirituality (NPC 59, cleansed flag 222).

#include "talk/dialogues/ShrineConversationProcess.h"

class ShrineSpiritualityConversationProcess : public ShrineConversationProcess {
public:
    static constexpr int Npc = 59;
    static const Script shrine;

    ShrineSpiritualityConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
