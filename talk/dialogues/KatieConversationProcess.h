#pragma once
// Katie (NPC 337), the girl for sale, with Montego (336) guarding her: her letter, her
// kidnapping, and her thanks once bought free, her letter delivered or at work for Herzog.

#include "talk/dialogues/RidDialogue.h"

class KatieConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 337;

    KatieConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
