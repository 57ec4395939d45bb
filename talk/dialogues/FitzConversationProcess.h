#pragma once
// Fitz (NPC 156), a beggar: says they need gold, or more once the beggars were paid.

#include "talk/dialogues/RidRemarkDialogue.h"

class FitzConversationProcess : public RidRemarkDialogue {
public:
    static constexpr int Npc = 156;

    FitzConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : RidRemarkDialogue("FitzConversationProcess", Npc, 37, item, other, a, b)
    {
    }

protected:
    const char* remark() override;
};
