#pragma once
// Jonah (NPC 335), the peddler: his special treasure (type 5602) for half the avatar's gold.

#include "talk/dialogues/RidDialogue.h"

class JonahConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 335;

    JonahConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
