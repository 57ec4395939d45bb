#pragma once
// The Shrine of Honor (NPC 313, cleansed flag 117). It also answers the ashes of Durir (entries 7 and 13).

#include "talk/dialogues/ShrineConversationProcess.h"

class ShrineHonorConversationProcess : public ShrineConversationProcess {
public:
    static constexpr int Npc = 313;
    static constexpr int AshesPlacedFlag = 286;
    static const Script shrine;

    ShrineHonorConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
