#pragma once
// The Shrine of Humility (NPC 60, cleansed flag 164).

#include "talk/dialogues/ShrineConversationProcess.h"

class ShrineHumilityConversationProcess : public ShrineConversationProcess {
public:
    static constexpr int Npc = 60;
    static const Script shrine;

    ShrineHumilityConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
