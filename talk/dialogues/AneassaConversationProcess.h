#pragma once
// Aneassa (NPC 342), the tavern keeper, with the sailor Bjorn (341): drinks (list 162) and, while
// the Guild's trade runs, her special (list 428); the whirlpools, the ghost ship, New Dizirura and
// the news of Dodozevi; started by the world, the two are overheard.

#include "talk/dialogues/RidDialogue.h"

class AneassaConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 342;

    AneassaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The topics of her usual question, below the conditional ones, offered.
    void offerTopics();
};
