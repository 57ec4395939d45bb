#pragma once
// A townswoman of Vezereve (the kind's record, NPC 162): one remark by a fair draw, a lie while the
// shrine of honesty is corrupted.

#include "talk/dialogues/OneRemarkConversationProcess.h"

class VezereveGenericFemaleConversationProcess : public OneRemarkConversationProcess {
public:
    static constexpr int Npc = 162;

    VezereveGenericFemaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : OneRemarkConversationProcess("VezereveGenericFemaleConversationProcess", Npc, item, other, a, b)
    {
    }

protected:
    const char* remark() override;
};
