#pragma once
// Eniles (NPC 96), the keeper of the staff cave: the cave's trigger script starts his talk with
// entries 100 to 106, one remark in passing each (speech flag 0).

#include "talk/ConversationProcess.h"

class EnilesConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 96;

    EnilesConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
