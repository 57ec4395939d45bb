#pragma once
// Keller (NPC 257), the weapons master: fighting tips and a sword lesson for 300 gold.

#include "talk/ConversationProcess.h"

class KellerConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 257;
    static constexpr int LessonPrice = 300;

    KellerConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
