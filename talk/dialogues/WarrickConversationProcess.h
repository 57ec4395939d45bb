#pragma once
// Warrick (NPC 349), the Guild's merchant: a brother's welcome for a Guild member, his buy page
// (list 176) and his grudge once the Wyvernwine trade is shut down.

#include "talk/dialogues/RidDialogue.h"

class WarrickConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 349;

    WarrickConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
