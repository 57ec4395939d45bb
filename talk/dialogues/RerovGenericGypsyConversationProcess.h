#pragma once
// The generic gypsies of the camp near Rerov (the kinds' records: NPC 170 the men, NPC 169 the
// women): one remark by a draw of three, surly until the shrine of sacrifice is cleansed.

#include "talk/dialogues/OneRemarkConversationProcess.h"

class RerovGenericGypsyMaleConversationProcess : public OneRemarkConversationProcess {
public:
    static constexpr int Npc = 170;

    RerovGenericGypsyMaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : OneRemarkConversationProcess("RerovGenericGypsyMaleConversationProcess", Npc, item, other, a, b)
    {
    }

protected:
    const char* remark() override;
};

class RerovGenericGypsyFemaleConversationProcess : public OneRemarkConversationProcess {
public:
    static constexpr int Npc = 169;

    RerovGenericGypsyFemaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : OneRemarkConversationProcess("RerovGenericGypsyFemaleConversationProcess", Npc, item, other, a, b)
    {
    }

protected:
    const char* remark() override;
};
