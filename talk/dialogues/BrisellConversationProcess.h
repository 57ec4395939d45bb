#pragma once
// Brisell (NPC 82), Zizu's wife: she asks the avatar to look for her husband in Scornhold, learns
// his fate and may drive the avatar away until the end of the quest.

#include "talk/ConversationProcess.h"

class BrisellConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 82;

    BrisellConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
