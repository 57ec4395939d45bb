#pragma once
// Umberto (NPC 324), the Ravuvor fisherman whose catch Marek takes: his quarrel, and once the
// shrine of honor is restored (flag 117) how honor changed him. His approach greeting runs on into
// the talk.

#include "talk/ConversationProcess.h"

class UmbertoConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 324;

    UmbertoConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
