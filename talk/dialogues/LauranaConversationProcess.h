#pragma once
// Laurana (NPC 94), the castle's mage: reagents, advice on mana and binding, and remarks that follow
// the cleansed shrines.

#include "talk/ConversationProcess.h"

class LauranaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 94;

    LauranaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
