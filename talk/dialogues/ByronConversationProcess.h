#pragma once
// Byron (NPC 20), a thief of the staff cave: he mocks the avatar once, then sets himself and
// Richter (NPC 281) on him; dead thieves stay out of it.

#include "talk/ConversationProcess.h"

class ByronConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 20;
    static constexpr int Richter = 281;

    ByronConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
