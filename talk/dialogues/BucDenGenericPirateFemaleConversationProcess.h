#pragma once
// The pirate woman of the town (group record 167): one remark of three, drawn anew each
// talk.

#include "talk/dialogues/RidRemarkDialogue.h"

class BucDenGenericPirateFemaleConversationProcess : public RidRemarkDialogue {
public:
    static constexpr int Npc = 167;

    BucDenGenericPirateFemaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : RidRemarkDialogue("BucDenGenericPirateFemaleConversationProcess", Npc, -1, item, other, a, b)
    {
    }

protected:
    const char* remark() override;
};
