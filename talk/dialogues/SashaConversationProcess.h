#pragma once
// Sasha (NPC 340), the ghost at the lighthouse: the wreck of the Rogue told for rum (type 5488).

#include "talk/dialogues/RidDialogue.h"

class SashaConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 340;

    SashaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
