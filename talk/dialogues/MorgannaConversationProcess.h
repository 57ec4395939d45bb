#pragma once
// Morganna (NPC 62), the old seer of the gypsy camp: she tells what befell the island, where the
// column's base and the Duskstone crystal ball lie, gives the mantra of sacrifice and goes to her
// rest.

#include "talk/dialogues/RerovDialogue.h"

class MorgannaConversationProcess : public RerovDialogue {
public:
    static constexpr int Npc = 62;

    MorgannaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
