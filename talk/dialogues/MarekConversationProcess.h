#pragma once
// Marek (NPC 325), the Ravuvor fisherman who takes Umberto's catch: his racket and his fight (each
// fight lowers the avatar's maximum mana by 1; backing out once raises it by 1), and once the
// shrine of honor is restored (flag 117) how honor changed him.

#include "talk/ConversationProcess.h"

class MarekConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 325;

    MarekConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The choices after state 13 while the racket is known: what is it, trouble, go.
    void racketChoices();
};
