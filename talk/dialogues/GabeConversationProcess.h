#pragma once
// Gabe (NPC 351), Omar's fellow beggar, on his own: asks for gold, or for more once paid.

#include "talk/dialogues/RidRemarkDialogue.h"

class GabeConversationProcess : public RidRemarkDialogue {
public:
    static constexpr int Npc = 351;

    GabeConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : RidRemarkDialogue("GabeConversationProcess", Npc, 37, item, other, a, b)
    {
    }

protected:
    const char* remark() override;
};
