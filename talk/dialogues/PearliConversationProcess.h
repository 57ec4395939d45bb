#pragma once
// Pearli (NPC 338), the parrot: blurts out the Guild's secrets when the world starts her talk.

#include "talk/dialogues/RidDialogue.h"

class PearliConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 338;

    PearliConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
