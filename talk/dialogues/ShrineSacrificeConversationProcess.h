#pragma once
// The shrine of sacrifice (NPC 58, cleansed flag 236): the shrine of sacrifice near Rerov.

#include "talk/dialogues/ShrineConversationProcess.h"

class ShrineSacrificeConversationProcess : public ShrineConversationProcess {
public:
    static constexpr int Npc = 58;
    static constexpr int CleansedFlag = 236;
    static const Script shrine;

    ShrineSacrificeConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
