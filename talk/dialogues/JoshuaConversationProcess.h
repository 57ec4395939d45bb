#pragma once
// Joshua (NPC 276), the sage of Vezereve: saved from the ruffians who stole his journal, he asks for
// it back and repays its return with two scrolls.

#include "talk/ConversationProcess.h"

class JoshuaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 276;
    static constexpr int Journal = 4934;
    static constexpr int FirstScroll = 5354;
    static constexpr int SecondScroll = 5347;

    JoshuaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
