#pragma once
// The pirate of the town (group record 168): one remark of three, drawn anew each talk.

#include "talk/dialogues/RidRemarkDialogue.h"

class BucDenGenericPirateMaleConversationProcess : public RidRemarkDialogue {
public:
    static constexpr int Npc = 168;

    BucDenGenericPirateMaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : RidRemarkDialogue("BucDenGenericPirateMaleConversationProcess", Npc, -1, item, other, a, b)
    {
    }

protected:
    const char* remark() override;
};
