#pragma once
// Montego (NPC 336), the slave seller: Katie's sale for 3000 gold and, later, her pleas from the
// cell (area 44).

#include "talk/dialogues/RidDialogue.h"

class MontegoConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 336;

    MontegoConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
