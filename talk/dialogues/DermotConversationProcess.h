#pragma once
// Dermot (NPC 166), the monk who tends the dead: what he says follows where he stands (the
// cemetery, area 6, or the tavern, area 8), the restoration and the escaped skeletons.

#include "talk/ConversationProcess.h"

class DermotConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 166;
    static constexpr int Cemetery = 6;
    static constexpr int Tavern = 8;

    DermotConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
