#pragma once
// The shrine of honesty (NPC 294, cleansed flag 49): the shrine of honesty near Vezereve.

#include "talk/dialogues/ShrineConversationProcess.h"

class ShrineHonestyConversationProcess : public ShrineConversationProcess {
public:
    static constexpr int Npc = 294;
    static constexpr int CleansedFlag = 49;
    static const Script shrine;

    ShrineHonestyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
