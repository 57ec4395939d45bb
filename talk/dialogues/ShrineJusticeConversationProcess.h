#pragma once
// The Shrine of Justice (NPC 51, cleansed flag 249).

#include "talk/dialogues/ShrineConversationProcess.h"

class ShrineJusticeConversationProcess : public ShrineConversationProcess {
public:
    static constexpr int Npc = 51;
    static const Script shrine;

    ShrineJusticeConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
