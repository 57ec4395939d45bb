#pragma once
// Linus (NPC 345), the flogged captive, with his taskmaster Brutus (346): Brutus answers while
// the flogging lasts; freed, Linus thanks his rescuer.

#include "talk/dialogues/RidDialogue.h"

class LinusConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 345;

    LinusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
