#pragma once
// Zizu (NPC 55), the archer the avatar saved: his thanks and the last archery secret.

#include "talk/ConversationProcess.h"

class ZizuConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 55;
    static constexpr int Bow = 5689;

    ZizuConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
