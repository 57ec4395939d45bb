#pragma once
// Markus (NPC 95), a boy of Vezereve who talks together with Tommy (NPC 275): they mislead the
// avatar while the shrine of honesty is corrupted and apologise once it is restored.

#include "talk/ConversationProcess.h"

class MarkusConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 95;
    static constexpr int Tommy = 275;

    MarkusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
