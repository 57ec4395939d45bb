#pragma once
// Janus (NPC 71), a gossip of Vezereve who talks together with Linda (NPC 147): they mislead the
// avatar while the shrine of honesty is corrupted and apologise once it is restored.

#include "talk/ConversationProcess.h"

class JanusConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 71;
    static constexpr int Linda = 147;

    JanusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
