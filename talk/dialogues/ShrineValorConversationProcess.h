#pragma once
// The Shrine of Valor (NPC 68, cleansed flag 123).

#include "talk/dialogues/ShrineConversationProcess.h"

class ShrineValorConversationProcess : public ShrineConversationProcess {
public:
    static constexpr int Npc = 68;
    static const Script shrine;

    ShrineValorConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
