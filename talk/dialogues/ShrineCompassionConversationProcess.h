#pragma once
// The shrine of compassion (NPC 291, cleansed flag 2): the shrine of compassion near the capital.

#include "talk/dialogues/ShrineConversationProcess.h"

class ShrineCompassionConversationProcess : public ShrineConversationProcess {
public:
    static constexpr int Npc = 291;
    static constexpr int CleansedFlag = 2;
    static const Script shrine;

    ShrineCompassionConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
