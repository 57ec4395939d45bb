#pragma once
// The Oracle of the Rozavud (NPC 292): the world starts its talks. It gives the clue to the mantra
// of honesty, and hands the Book of Truth only to an avatar who owns his part in the land's ruin.

#include "talk/ConversationProcess.h"

class OracleConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 292;

    OracleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
