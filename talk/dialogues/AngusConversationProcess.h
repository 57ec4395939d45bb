#pragma once
// Angus (NPC 116), a regular of the capital's tavern: his questions, his remark when the avatar
// comes in and the barroom talks with Dara (NPC 101) the world starts.

#include "talk/ConversationProcess.h"

class AngusConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 116;
    static constexpr int Dara = 101;

    AngusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
