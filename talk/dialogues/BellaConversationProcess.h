#pragma once
// Bella (NPC 174) of Millbrook, who cannot draw fresh water since the windmill's valve broke: she
// tells why no new valve came (the water-pipe story), and thanks the avatar once the pipe is fixed.

#include "talk/ConversationProcess.h"

class BellaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 174;

    BellaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
