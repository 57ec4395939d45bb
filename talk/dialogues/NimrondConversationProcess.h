#pragma once
// Nimrond (NPC 138), who carts the sick to Millbrook: Killigan, the lost windmill valve, and later
// the medicine he carries instead.

#include "talk/ConversationProcess.h"

class NimrondConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 138;

    NimrondConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
