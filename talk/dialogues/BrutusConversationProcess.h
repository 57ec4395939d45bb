#pragma once
// Brutus (NPC 346), the taskmaster, with Linus (345): the flogging scene, his threats and his
// club; once the whirlpools are gone, Linus's plan to sue him.

#include "talk/dialogues/RidDialogue.h"

class BrutusConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 346;

    BrutusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
