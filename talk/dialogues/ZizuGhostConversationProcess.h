#pragma once
// Zizu's ghost (NPC 200), who speaks once near the end of the quest.

#include "talk/ConversationProcess.h"

class ZizuGhostConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 200;

    ZizuGhostConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
